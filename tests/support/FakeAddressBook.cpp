// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeAddressBook.h"

#include <QMutex>
#include <QThreadPool>
#include <vector>

using platform::AuthorizationStatus;

// Declared ahead of State because State keeps raw pointers to handles in its live list.
class FakeAddressBookHandle;

// Shared through a shared_ptr by the fake, its factory, every handle and every pending answer, so
// the state outlives the fake while any of them is still alive; only answerThread is guarded by
// the mutex.
struct FakeAddressBook::State {
    QList<platform::Person> people;
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    bool answer = true;
    bool failing = false;
    bool hold = false;
    std::vector<std::function<void()>> held;
    // Each handle adds itself on construction and removes itself on destruction, so back() is the
    // newest one still alive.
    std::vector<FakeAddressBookHandle*> live; // oldest first
    int made = 0;
    // Counts every requestAccess call, held ones included.
    int requests = 0;
    mutable QMutex threadMutex;
    QThread* answerThread = nullptr;
};

class FakeAddressBookHandle : public platform::AddressBook {
public:
    explicit FakeAddressBookHandle(std::shared_ptr<FakeAddressBook::State> state)
        : state_(std::move(state)) {
        state_->live.push_back(this);
    }
    ~FakeAddressBookHandle() override { std::erase(state_->live, this); }

    AuthorizationStatus authorizationStatus() const override { return state_->status; }

    void requestAccess(std::function<void(bool granted)> callback) override {
        ++state_->requests;
        // The status is settled only once: with answer false, the first request turns
        // NotDetermined into Denied, and later requests also answer false even after
        // setAccessAnswer(true), unless the status is set back to NotDetermined.
        if (state_->status == AuthorizationStatus::NotDetermined)
            state_->status =
                state_->answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        const bool granted = state_->status == AuthorizationStatus::Authorized;
        // Captures the shared state rather than the handle, so a held answer can still run after
        // its handle is gone.
        auto answer = [state = state_, callback = std::move(callback), granted] {
            // The callback runs on a pool thread; the thread is recorded under the mutex because
            // lastAnswerThread() reads it from the test thread.
            QThreadPool::globalInstance()->start([state, callback, granted] {
                {
                    QMutexLocker lock(&state->threadMutex);
                    state->answerThread = QThread::currentThread();
                }
                callback(granted);
            });
        };
        // The status was already decided above, so while answers are held, status() reflects the
        // answer before the callback arrives.
        if (state_->hold)
            state_->held.push_back(std::move(answer));
        else
            answer();
    }

    QList<platform::Person> copyAllPeople() override { return state_->people; }
    void registerExternalChange(std::function<void()> callback) override {
        changed_ = std::move(callback);
    }
    void unregisterExternalChange() override { changed_ = nullptr; }

    std::function<void()> changed_;

private:
    std::shared_ptr<FakeAddressBook::State> state_;
};

FakeAddressBook::FakeAddressBook() : state_(std::make_shared<State>()) {}

FakeAddressBook::~FakeAddressBook() = default;

platform::AddressBookFactory FakeAddressBook::factory() {
    return [state = state_]() -> std::unique_ptr<platform::AddressBook> {
        // A failing factory returns null and does not add to the made count.
        if (state->failing)
            return nullptr;
        ++state->made;
        return std::make_unique<FakeAddressBookHandle>(state);
    };
}

void FakeAddressBook::setPeople(const QList<platform::Person>& people) {
    state_->people = people;
}

void FakeAddressBook::setStatus(AuthorizationStatus status) {
    state_->status = status;
}

AuthorizationStatus FakeAddressBook::status() const {
    return state_->status;
}

void FakeAddressBook::setAccessAnswer(bool granted) {
    state_->answer = granted;
}

void FakeAddressBook::setFailing(bool failing) {
    state_->failing = failing;
}

void FakeAddressBook::setHoldAnswers(bool hold) {
    state_->hold = hold;
}

void FakeAddressBook::releaseAnswers() {
    // The held list is swapped out before the loop, so it is empty when the answers start and
    // collects new requests for the next release; the answers start in request order.
    for (auto& answer : std::exchange(state_->held, {}))
        answer();
}

void FakeAddressBook::triggerChange() {
    // Only the newest live handle's callback runs; older handles are never notified.
    if (state_->live.empty())
        return;
    // A copy: the callback usually replaces, and so destroys, the handle that holds it.
    const std::function<void()> changed = state_->live.back()->changed_;
    if (changed)
        changed();
}

int FakeAddressBook::handlesMade() const {
    return state_->made;
}

int FakeAddressBook::liveHandles() const {
    return int(state_->live.size());
}

int FakeAddressBook::accessRequests() const {
    return state_->requests;
}

QThread* FakeAddressBook::lastAnswerThread() const {
    QMutexLocker lock(&state_->threadMutex);
    return state_->answerThread;
}
