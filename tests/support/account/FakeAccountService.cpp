// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/account/FakeAccountService.h"

void FakeAccountService::script(const QString& command, Answer answer) {
    std::lock_guard lock(mutex_);
    scripts_[command].append(std::move(answer));
}

QList<FakeAccountService::Call> FakeAccountService::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

int FakeAccountService::callCount(const QString& command) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(calls_.begin(), calls_.end(),
                             [&](const Call& call) { return call.command == command; }));
}

std::optional<FakeAccountService::Answer> FakeAccountService::answer(const QString& command,
                                                                     const QStringList& arguments) {
    std::lock_guard lock(mutex_);
    calls_.append({command, arguments});
    QList<Answer>& queue = scripts_[command];
    if (queue.isEmpty())
        return std::nullopt;
    return queue.size() > 1 ? queue.takeFirst() : queue.first();
}

template <class T>
T FakeAccountService::answerAs(const QString& command, const QStringList& arguments, T none) {
    const auto scripted = answer(command, arguments);
    if (!scripted)
        return none;
    if (const T* value = std::get_if<T>(&*scripted))
        return *value;
    return none;
}

int FakeAccountService::getRegisterCode(const QString& phone) {
    return answerAs<int>("getRegisterCode", {phone}, -1);
}

int FakeAccountService::getOtherCode(const QString& phone) {
    return answerAs<int>("getOtherCode", {phone}, -1);
}

int FakeAccountService::getCode(int type, const QString& phone) {
    return answerAs<int>("getCode", {QString::number(type), phone}, -1);
}

int FakeAccountService::checkRegisterCode(const QString& phone, const QString& code) {
    return answerAs<int>("checkRegisterCode", {phone, code}, -1);
}

int FakeAccountService::checkOtherCode(const QString& phone, const QString& code) {
    return answerAs<int>("checkOtherCode", {phone, code}, -1);
}

int FakeAccountService::checkCode(int type, const QString& phone, const QString& code) {
    return answerAs<int>("checkCode", {QString::number(type), phone, code}, -1);
}

std::optional<UserInfoResult> FakeAccountService::registerAccount(const QString& phone,
                                                                  const QString& code,
                                                                  const QString& password) {
    return answerAs<std::optional<UserInfoResult>>("registerAccount", {phone, code, password},
                                                   std::nullopt);
}

int FakeAccountService::resetPassword(const QString& phone, const QString& newPassword) {
    return answerAs<int>("resetPassword", {phone, newPassword}, -1);
}

std::optional<UserInfoResult> FakeAccountService::getUserInfo(const QString& account,
                                                              const QString& password) {
    return answerAs<std::optional<UserInfoResult>>("getUserInfo", {account, password},
                                                   std::nullopt);
}

std::optional<PackageInfoResult> FakeAccountService::getPackageInfo(const QString& uid) {
    return answerAs<std::optional<PackageInfoResult>>("getPackageInfo", {uid}, std::nullopt);
}
