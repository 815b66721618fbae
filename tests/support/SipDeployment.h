// SPDX-License-Identifier: GPL-3.0-or-later
// A deployment file for engine tests and benchmarks: the primary and backup SIP servers
// (each its own fixed fallback address), the repository's test scrambling key and the null
// sound device, written owner-only at `path`. Test thread.
#pragma once

#include "Platform/Foundation/Deployment.h"

#include <QString>
#include <memory>

std::unique_ptr<platform::Deployment>
makeSipDeployment(const QString& path, const QString& primaryHost, const QString& backupHost);
