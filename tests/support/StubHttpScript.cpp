// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StubHttpScript.h"

namespace {

QString keyOf(const QByteArray& method, const QString& path) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + path;
}

} // namespace

StubReply StubReply::with(int status, const QByteArray& body, const QByteArray& contentType) {
    StubReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append({"Content-Type", contentType});
    return reply;
}

QByteArray StubRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void StubHttpScript::setReply(const QByteArray& method, const QString& path,
                              const StubReply& reply) {
    const QMutexLocker lock(&mutex_);
    replies_.insert(keyOf(method, path), reply);
}

StubReply StubHttpScript::answer(const StubRequest& request) {
    const QMutexLocker lock(&mutex_);
    requests_.append(request);
    ++hits_[request.path];
    auto found = replies_.constFind(keyOf(request.method, request.path));
    if (found == replies_.constEnd())
        found = replies_.constFind(keyOf("*", request.path));
    if (found != replies_.constEnd())
        return *found;
    return StubReply::with(404, "not found\n");
}

QList<StubRequest> StubHttpScript::requests() const {
    const QMutexLocker lock(&mutex_);
    return requests_;
}

int StubHttpScript::hits(const QString& path) const {
    const QMutexLocker lock(&mutex_);
    return hits_.value(path);
}
