# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

file(READ "${SOURCE_DIR}/README.md" readme)
file(READ "${SOURCE_DIR}/examples/minimal/main.cpp" example)
# The licence header is the file's, not the sample's.
string(REGEX REPLACE "^// SPDX-FileCopyrightText:[^\n]*\n// SPDX-License-Identifier:[^\n]*\n\n" ""
       example "${example}")
string(FIND "${readme}" "${example}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not hold examples/minimal/main.cpp word for word")
endif()
