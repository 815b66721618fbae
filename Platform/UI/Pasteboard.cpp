// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/UI/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui {

QString Pasteboard::text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Null when the clipboard has no data or no text.
    return data && data->hasText() ? data->text() : QString();
}

void Pasteboard::setText(const QString& text) {
    // Replaces whatever the clipboard held.
    QGuiApplication::clipboard()->setText(text);
}

} // namespace ui
