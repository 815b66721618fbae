// SPDX-License-Identifier: GPL-3.0-or-later
// What StubHttpServer answers (a scripted reply) and what it records (a request).
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct StubReply {
    enum class Drop { None, BeforeHeaders, AfterHeaders };

    int status = 200;
    HttpHeaders headers; // Content-Length is added unless given or the body is chunked
    QByteArray body;
    QList<QByteArray> chunks; // when set: "Transfer-Encoding: chunked", one chunk at a time
    int chunkPauseMs = 0;     // between two chunks
    int delayMs = 0;          // before anything is sent
    bool hold = false;        // never answer; the connection stays open until the server stops
    Drop drop = Drop::None;   // close the connection before or right after the headers

    static StubReply with(int status, const QByteArray& body,
                          const QByteArray& contentType = "text/plain; charset=utf-8");
};

struct StubRequest {
    QByteArray method;
    QString path;  // as sent, without the query
    QString query; // as sent, after "?"
    HttpHeaders headers;
    QByteArray body; // chunked bodies decoded

    QByteArray header(const QByteArray& name) const; // first match, any case; null when absent
    QUrlQuery queryItems() const { return QUrlQuery(query); }
};
