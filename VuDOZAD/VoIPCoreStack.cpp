// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's stack start and stop, its tones, and the transport line.
#include "VuDOZAD/VoIPCore.h"

#include "Platform/Foundation/Deployment.h"
#include "Platform/Foundation/UserDefaults.h"
#include "VuDOZAD/EngineStack.h"
#include "VuDOZAD/VoIPCoreSettings.h"

#include "VuDOZAD/Stack/base/ErrorReporter.h"
#include "VuDOZAD/Stack/base/Status.h"
#include "VuDOZAD/Stack/media/SoundDeviceFactory.h"
#include "VuDOZAD/Stack/media/ToneGenerator.h"
#include "VuDOZAD/Stack/sip/Transport.h"
#include "VuDOZAD/Stack/ua/UaConfig.h"

using namespace voipsettings;
using stack::Status;

namespace {

constexpr quint32 kSipPortLimit = 65535;
// Offsets are even and below limit minus base, so SIP ports stay at or below 65534 and RTP ports
// at or below 65532.
constexpr quint32 kRtpPortLimit = 65533;
// T1 drives Timers A, B, E and F: outside this range they fire at once or practically never.
constexpr qint64 kMinTimerT1 = 10;
constexpr qint64 kMaxTimerT1 = 5000;

// base + ((random mod (limit - base)) with the lowest bit cleared); 0 when `base` is not
// below `limit` (checked first: no division by zero, no wrap of negative bases).
quint32 portFrom(qint64 base, quint32 limit, quint32 random) {
    if (base < 0 || base >= qint64(limit))
        return 0;
    const quint32 start = quint32(base);
    return start + ((random % (limit - start)) & ~quint32(1));
}

// The transaction timer T1 in ms from the settings; the default, with a warning, when out of range.
qint64 timerT1(const platform::UserDefaults& defaults) {
    const qint64 t1 = defaults.integerForKey(kTimerT1);
    // A value such as 20000 falls outside 10 to 5000 and is replaced by the fallback.
    if (t1 >= kMinTimerT1 && t1 <= kMaxTimerT1)
        return t1;
    // The default is the t1 of a default-constructed TransactionTimers.
    const qint64 fallback = stack::TransactionTimers{}.t1;
    qCWarning(lcStack) << kTimerT1 << t1 << "is outside" << kMinTimerT1 << ".." << kMaxTimerT1
                       << "ms; using" << fallback;
    return fallback;
}

} // namespace

bool VoIPCore::startSync() {
    // Once the stack is started, a repeated start does nothing.
    if (stackStarted_)
        return true;
    // initConfig runs first so the defaults are registered before any key below is read.
    initConfig();
    if (!startAttempted_) { // per-login flags start fresh once; logouts reset them after
        startAttempted_ = true;
        rdsOK.store(false);
        retryRDS.store(true);
    }
    // Without all four server keys the start fails quietly, before the stack is created.
    if (!serversConfigured())
        return false;
    if (stack_.create() != Status::Success)
        return false;
    // Set right after create, so that stopSync destroys the stack even when a later step fails.
    stackStarted_ = true;

    stack::UaConfig ua;
    ua.userAgent = ""; // no User-Agent header anywhere
    ua.quserAgent = qUserAgent_;
    ua.timers.t1 = timerT1(defaults_);
    (void)defaults_.integerForKey(kLogLevel); // read, without effect

    stack::MediaConfig media;
    media.clockRate = unsigned(defaults_.integerForKey(kClockRate));
    media.sndClockRate = media.clockRate;
    if (!defaults_.boolForKey(kEnableEC))
        media.ecTailLen = 0;
    media.noVad = !defaults_.boolForKey(kEnableVAD);
    media.sndAutoCloseTime = 0;
    media.enableIce = defaults_.boolForKey(kEnableICE);
    media.soundDevice = stack::SoundDeviceFactory::configuredKind();
    media.sndLowLatency = stack::SoundDeviceFactory::configuredLowLatency();

    // random_() is drawn once per port, so the SIP and RTP offsets are independent.
    const quint32 sipPort = portFrom(defaults_.integerForKey(kSIPPort), kSipPortLimit, random_());
    const quint32 rtpPort = portFrom(defaults_.integerForKey(kRTPPort), kRtpPortLimit, random_());
    const QByteArray bindAddress = defaults_.stringForKey(kBindAddress).toLatin1();

    // The callbacks capture this and run on the stack's reports until stopSync destroys the stack.
    ua.callbacks.onRegState = [this](int accId) { onRegState(accId); };
    ua.callbacks.onRegSend = [](const QByteArray&) {}; // notices are dropped
    // The stack's report names no remote address (its one transport is UDP, which never
    // disconnects); the line shows none then.
    ua.callbacks.onTransportState = [](const stack::Transport& transport,
                                       stack::TransportState state, int status) {
        // With an empty HostPort, the message shows an empty host and port 0.
        onTransportState(transport.typeName(), state, stack::HostPort{}, status);
    };
    ua.callbacks.onCallState = [this](int id, const stack::SipEvent& event) {
        onCallStateReport(id, event);
    };
    ua.callbacks.onIncomingCall = [this](int accId, int id, const stack::SipMessage& message) {
        onIncomingCall(accId, id, message);
    };
    ua.callbacks.onCallMediaState = [this](int id) { onCallMediaState(id); };
    ua.callbacks.onCallRedirected = [](int, const QByteArray&, const stack::SipEvent&) {
        return stack::RedirectOp::Accept;
    };

    // Runs at once, so a failure at any step yields one false. The order matters: init before
    // initRing's addPort, and the transports and codecs before start.
    const auto started = [&] {
        // A port of 0 means its base was out of range.
        if (sipPort == 0 || rtpPort == 0)
            return false;
        if (stack_.init(ua, media) != Status::Success)
            return false;
        initRing();
        stack::TransportConfig sip;
        sip.port = quint16(sipPort);
        sip.boundAddr = bindAddress;
        sip.publicAddr = bindAddress;
        sip.scrambleKey = deployment_.secret(kScrambleKey).toLatin1();
        if (stack_.createUdpTransport(sip) != Status::Success)
            return false;
        stack::RtpTransportConfig rtp;
        rtp.port = quint16(rtpPort);
        rtp.boundAddress = bindAddress.toStdString();
        if (stack_.createMediaTransports(rtp) != Status::Success)
            return false;
        // initCodecs: a fixed list, priorities counting down.
        stack_.setCodecPriority("G729/8000/1", 133);
        stack_.setCodecPriority("PCMA/8000/1", 132);
        stack_.setCodecPriority("PCMU/8000/1", 131);
        return stack_.start() == Status::Success;
    }();
    if (!started) {
        // stop is called on any failure here, so a created stack does not stay half set up.
        stop();
        return false;
    }
    return true;
}

void VoIPCore::stopSync() {
    // userState is cleared whether or not the stack was running; the ids and call state are reset
    // in every case too.
    userState.store(0);
    if (stackStarted_) {
        // The tone ports live in the stack's conference, so they are removed before the stack is
        // destroyed.
        destroyRing();
        stack_.destroy();
        stackStarted_ = false;
        qUserAgent_.clear(); // the configuration block goes with the stack
    }
    callID.store(-1);
    accID.store(-1);
    callState.store(0);
}

void VoIPCore::initRing() {
    ringbackSlot_ = -1;
    ringSlot_ = -1;
    const unsigned clockRate = unsigned(defaults_.integerForKey(kClockRate));
    const stack::MediaConfig defaults;
    const unsigned samplesPerFrame =
        clockRate * defaults.audioFramePtime * defaults.channelCount / 1000;
    ringback_ = std::make_unique<stack::ToneGenerator>("ringback", clockRate, defaults.channelCount,
                                                       samplesPerFrame, 16, true);
    // If the ringback fails, the ring tone is not built at all and both slots stay -1.
    if (ringback_->play({{440, 480, 2000, 4000, 0}}) != Status::Success ||
        stack_.addPort(ringback_.get(), &ringbackSlot_) != Status::Success) {
        ringbackSlot_ = -1;
        return;
    }
    ring_ = std::make_unique<stack::ToneGenerator>("ring", clockRate, defaults.channelCount,
                                                   samplesPerFrame, 16, true);
    if (ring_->play({{800, 640, 200, 100, 0}, {800, 640, 200, 100, 0}, {800, 640, 200, 3000, 0}}) !=
            Status::Success ||
        stack_.addPort(ring_.get(), &ringSlot_) != Status::Success)
        ringSlot_ = -1;
}

void VoIPCore::destroyRing() {
    // The generators went to addPort as raw pointers, so their ports are removed before the
    // unique_ptrs free them.
    if (ringbackSlot_ != -1)
        stack_.removePort(ringbackSlot_);
    if (ringSlot_ != -1)
        stack_.removePort(ringSlot_);
    ringbackSlot_ = -1;
    ringSlot_ = -1;
    ringback_.reset();
    ring_.reset();
}

void VoIPCore::onTransportState(const char* typeName, stack::TransportState state,
                                const stack::HostPort& remote, int status) {
    // Only disconnections are reported; every other transport state is ignored.
    if (state != stack::TransportState::Disconnected)
        return;
    const QString text = QStringLiteral("SIP %1 transport is disconnected from [%2:%3]")
                             .arg(QLatin1String(typeName), QString::fromLatin1(remote.host))
                             .arg(remote.port);
    stack::reportError(QStringLiteral("VoIPCore"), text, status);
}
