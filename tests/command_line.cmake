# SPDX-FileCopyrightText: 2026 The Tolvex example developers
# SPDX-License-Identifier: MIT

# The program's command line, run without a display: --help and --version
# print and succeed, an unknown option fails with the usage on stderr. The xcb
# platform with no display would abort the program if it opened a window.
set(ENV{QT_QPA_PLATFORM} xcb)
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

function(expect args code out_regex err_regex)
    execute_process(COMMAND ${PROGRAM} ${args}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
    if(NOT result STREQUAL "${code}")
        message(FATAL_ERROR "${args}: exit ${result}, not ${code}\n${out}\n${err}")
    endif()
    if(NOT out MATCHES "${out_regex}")
        message(FATAL_ERROR "${args}: standard output does not match ${out_regex}:\n${out}")
    endif()
    if(NOT err MATCHES "${err_regex}")
        message(FATAL_ERROR "${args}: standard error does not match ${err_regex}:\n${err}")
    endif()
endfunction()

expect("--help" 0 "Usage: .*list-extension-demo \\[options\\] \\[files...\\]" "^$")
expect("-h" 0 "--version" "^$")
expect("--version" 0 "^Tolvex example ${VERSION}\n$" "^$")
expect("--bogus" 1 "^$" "Unknown option 'bogus'.*Usage:")
expect("--help" 0 "a lone line feed is text unless --lf.*  --lf  " "^$")
# Qt's own options, headless, with nothing on standard error.
expect("--help-all" 0 "-platform <platformName" "^$")
expect("--help-all" 0 "-style <style>" "^$")
# Regression: --help-all listed the QML debugger's option, which a program
# without QML has no use for.
execute_process(COMMAND ${PROGRAM} --help-all OUTPUT_VARIABLE out)
if(out MATCHES "qmljsdebugger")
    message(FATAL_ERROR "--help-all lists --qmljsdebugger:\n${out}")
endif()
# Qt's switches are read as such, not as unknown options.
expect("-reverse;--version" 0 "^Tolvex example" "^$")
# Regression: a start without a display aborted with Qt's whole report; it now
# fails with one line and exit code 1.
expect("" 1 "^$" "^list-extension-demo: cannot show the window: [^\n]+\n$")
