// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the configuration document: the body parsed as the request parses it, then
// judged by the update check as the start-up does with it. User defaults live in a temporary
// folder.
#include "DKNetLibrary/Network/NetState.h"
#include "DKNetLibrary/Network/ParserManager.h"
#include "DKNetLibrary/VersionControl/DKControllerVersionTool.h"
#include "FuzzSupport.h"
#include "Platform/Foundation/Shared.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QTemporaryDir>

namespace {

void useTemporaryDefaults() {
    static QTemporaryDir dir;
    static platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.plist")));
    static platform::ScopedShared<platform::UserDefaults> scope(defaults);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepare();
    useTemporaryDefaults();
    QVariant document;
    ParserManager::parserWithDate(fuzz::bytes(data, size), 0,
                                  [&](int state, const QVariant& result) {
                                      if (state == NetStateSuccess)
                                          document = result;
                                  });
    if (!document.isValid())
        return 0;

    DKControllerVersionTool tool;
    const int state = tool.versionStateWith(document);
    if (state < VersionStateLatest || state > VersionStateNone)
        fuzz::fail("the verdict is one of the version states");
    (void)tool.getHintMsg();
    for (const VersionData& entry : tool.versionArray()) {
        if (tool.findVersion(entry.version) == nullptr)
            fuzz::fail("every entry of the upgrade list can be found by its version");
    }
    return 0;
}
