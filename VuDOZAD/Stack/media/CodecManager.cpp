// SPDX-License-Identifier: GPL-3.0-or-later
#include "VuDOZAD/Stack/media/CodecManager.h"

#include <algorithm>
#include <cctype>

namespace stack {
namespace {

// Capacity offered to each factory's enumCodecs in one call; `count` goes in as this capacity and
// comes back as the number of entries the factory filled.
constexpr unsigned MaxCodecsPerFactory = 32;

// Compares byte by byte through std::tolower on unsigned char, so bytes above 127 never reach
// tolower as negative values. An empty prefix matches every text, so findCodecs("") returns every
// codec and setCodecPriority("", p) changes all of them.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Equal length plus a case-insensitive prefix match means the whole strings match, e.g. "pcmu"
// equals "PCMU" but "PCM" does not.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

} // namespace

int CodecManager::registerFactory(CodecFactory* factory) {
    // Checked before taking the lock; a factory without enumCodecs could not list any codecs.
    if (!factory || !factory->op || !factory->op->enumCodecs)
        return Status::InvalidArgument;
    std::lock_guard lock(mutex_);
    if (std::find(factories_.begin(), factories_.end(), factory) != factories_.end())
        return Status::InvalidOperation;
    // `count` is in/out: it is passed as the buffer capacity and read back as the number of codecs
    // returned.
    CodecInfo infos[MaxCodecsPerFactory];
    unsigned count = MaxCodecsPerFactory;
    if (const int status = factory->op->enumCodecs(factory, &count, infos);
        status != Status::Success)
        return status;
    // The factory is recorded only after enumeration succeeds, so a failing enumCodecs leaves
    // nothing behind. Codecs enter at DefaultPriority in the factory's order, which later breaks
    // ties in every ranking.
    factories_.push_back(factory);
    for (unsigned i = 0; i < count; ++i)
        entries_.push_back(Entry{codecId(infos[i]), infos[i], DefaultPriority, factory});
    return Status::Success;
}

int CodecManager::unregisterFactory(CodecFactory* factory) {
    std::lock_guard lock(mutex_);
    const auto it = std::find(factories_.begin(), factories_.end(), factory);
    // registerFactory refuses null, so a null factory is never in the list and also yields
    // NotFound.
    if (!factory || it == factories_.end())
        return Status::NotFound;
    factories_.erase(it);
    // Every entry the factory contributed goes, including priorities changed by setCodecPriority;
    // registering it again starts them at DefaultPriority.
    std::erase_if(entries_, [factory](const Entry& entry) { return entry.factory == factory; });
    return Status::Success;
}

// Caller must hold mutex_. Sorting a copy keeps entries_ in registration order; stable_sort with >
// keeps ties in that order, e.g. priorities 128, 200, 128 rank as 200, first 128, second 128.
std::vector<CodecManager::Entry> CodecManager::rankedLocked() const {
    std::vector<Entry> ranked = entries_;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Entry& a, const Entry& b) { return a.priority > b.priority; });
    return ranked;
}

std::vector<CodecManager::Entry> CodecManager::codecs() const {
    std::lock_guard lock(mutex_);
    return rankedLocked();
}

std::vector<CodecManager::Entry> CodecManager::findCodecs(std::string_view idPrefix) const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> found = rankedLocked();
    // Filtering after ranking keeps the ranked order of the survivors.
    std::erase_if(found, [idPrefix](const Entry& e) { return !startsWithNoCase(e.id, idPrefix); });
    return found;
}

int CodecManager::setCodecPriority(std::string_view idPrefix, unsigned priority) {
    // Checked before locking; 0 is accepted and makes findByPayload skip the codec.
    if (priority > MaxPriority)
        return Status::InvalidArgument;
    std::lock_guard lock(mutex_);
    bool found = false;
    for (Entry& entry : entries_) {
        // A prefix can match several ids, so one call may change several codecs.
        if (startsWithNoCase(entry.id, idPrefix)) {
            entry.priority = priority;
            found = true;
        }
    }
    // NotFound only when no id matched; setting a codec to the priority it already has still
    // counts as found.
    return found ? Status::Success : Status::NotFound;
}

int CodecManager::findByPayload(unsigned pt, std::string_view encodingName, unsigned clockRate,
                                CodecInfo* info) const {
    std::lock_guard lock(mutex_);
    for (const Entry& entry : rankedLocked()) {
        // Priority 0 disables a codec for payload lookup only; entryFor below still finds it.
        if (entry.priority == 0)
            continue;
        // Static payload types (below 96) identify the codec; dynamic ones go by name.
        const bool match = pt < 96 && encodingName.empty()
                               ? entry.info.pt == pt
                               : equalNoCase(entry.info.encodingName, encodingName) &&
                                     (clockRate == 0 || entry.info.clockRate == clockRate);
        // A static pt (below 96) with an empty name compares payload types only, e.g. pt 8 finds
        // the entry with pt 8. Every other call, including pt 8 with the name "PCMA", compares
        // names case-insensitively and the clock unless clockRate is 0. Entries are walked in
        // ranked order, so the first match is the highest-ranked.
        if (match) {
            *info = entry.info; // the codec's own description; RTP may use another number
            return Status::Success;
        }
    }
    return Status::NotFound;
}

// Caller must hold mutex_. Matches name (case-insensitive), clock and channel count in
// registration order, ignoring payload type and priority.
const CodecManager::Entry* CodecManager::entryFor(const CodecInfo& info) const {
    for (const Entry& entry : entries_) {
        if (equalNoCase(entry.info.encodingName, info.encodingName) &&
            entry.info.clockRate == info.clockRate && entry.info.channelCount == info.channelCount)
            return &entry;
    }
    return nullptr;
}

int CodecManager::defaultParam(const CodecInfo& info, CodecParam* param) const {
    if (!param)
        return Status::InvalidArgument;
    std::lock_guard lock(mutex_);
    const Entry* entry = entryFor(info);
    if (!entry)
        return Status::NotFound;
    // The factory op runs while mutex_ is held; std::mutex is not recursive, so an op that calls
    // back into this manager would deadlock.
    return entry->factory->op->defaultAttr(entry->factory, &entry->info, param);
}

int CodecManager::allocCodec(const CodecInfo& info, Codec** codec) const {
    if (!codec)
        return Status::InvalidArgument;
    std::lock_guard lock(mutex_);
    const Entry* entry = entryFor(info);
    if (!entry)
        return Status::NotFound;
    // testAlloc runs first and its refusal status is returned unchanged, so allocCodec is reached
    // only after it succeeds.
    if (const int status = entry->factory->op->testAlloc(entry->factory, &info);
        status != Status::Success)
        return status;
    return entry->factory->op->allocCodec(entry->factory, &info, codec);
}

int CodecManager::deallocCodec(Codec* codec) const {
    if (!codec || !codec->factory)
        return Status::InvalidArgument;
    // No lock and no registry lookup: the codec's own factory pointer picks the deallocator.
    return codec->factory->op->deallocCodec(codec->factory, codec);
}

} // namespace stack
