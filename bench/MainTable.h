// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QStringList>

// The main table at 10,000 to 1,000,000 items (fewer with --max N): each
// workload of ours beside the peers and the limit, then the messages, memory,
// the idle window and, without --no-huge, the huge inputs; --plot SVG also
// writes the log-log plot. Returns the program's exit status.
int PrintMainTable(const QStringList& args);
