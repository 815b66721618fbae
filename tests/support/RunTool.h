// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a command-line tool to its end (bounded) for a test's set-up. Test thread.
#pragma once

#include <QString>
#include <QStringList>

// True when `program` ran in `workDir` and exited with 0 within `timeoutMs`; otherwise adds a
// test failure with the command and its output.
bool runTool(const QString& program, const QStringList& arguments, const QString& workDir,
             int timeoutMs = 20000);
