// SPDX-License-Identifier: GPL-3.0-or-later
// An account service that answers from a script, for the screens' tests: each command name
// ("getRegisterCode", "getUserInfo", ...) has a queue of answers, the last one repeating; an
// unscripted integer command answers -1 and a model command nothing. Every call is recorded.
// Thread-safe (screens call commands from background threads).
#pragma once

#include "VuDOZAD/AccountService.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <mutex>
#include <variant>

class FakeAccountService : public AccountService {
public:
    using Answer =
        std::variant<int, std::optional<UserInfoResult>, std::optional<PackageInfoResult>>;

    struct Call {
        QString command;
        QStringList arguments;
    };

    void script(const QString& command, Answer answer);
    QList<Call> calls() const;
    int callCount(const QString& command) const;

    int getRegisterCode(const QString& phone) override;
    int getOtherCode(const QString& phone) override;
    int getCode(int type, const QString& phone) override;
    int checkRegisterCode(const QString& phone, const QString& code) override;
    int checkOtherCode(const QString& phone, const QString& code) override;
    int checkCode(int type, const QString& phone, const QString& code) override;
    std::optional<UserInfoResult> registerAccount(const QString& phone, const QString& code,
                                                  const QString& password) override;
    int resetPassword(const QString& phone, const QString& newPassword) override;
    std::optional<UserInfoResult> getUserInfo(const QString& account,
                                              const QString& password) override;
    std::optional<PackageInfoResult> getPackageInfo(const QString& uid) override;

private:
    std::optional<Answer> answer(const QString& command, const QStringList& arguments);
    template <class T> T answerAs(const QString& command, const QStringList& arguments, T none);

    mutable std::mutex mutex_;
    QHash<QString, QList<Answer>> scripts_;
    QList<Call> calls_;
};
