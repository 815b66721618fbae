// SPDX-License-Identifier: GPL-3.0-or-later
// Codec ranking, look-up by id prefix, and registration of factories.
#include "VuDOZAD/Stack/media/CodecManager.h"
#include "VuDOZAD/Stack/media/MediaEndpoint.h"

#include <gtest/gtest.h>

using namespace stack;

namespace {

std::vector<std::string> ids(const std::vector<CodecManager::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.id + "@" + std::to_string(e.priority));
    return out;
}

class CodecManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(endpoint.init(MediaConfig{}), Status::Success); }
    CodecManager& manager() { return *endpoint.codecManager(); }
    MediaEndpoint endpoint;
};

TEST_F(CodecManagerTest, ThreeCodecsInRegistrationOrderAtDefaultPriority) {
    EXPECT_EQ(ids(manager().codecs()),
              (std::vector<std::string>{"PCMU/8000/1@128", "PCMA/8000/1@128", "G729/8000/1@128"}));
}

TEST_F(CodecManagerTest, PrioritiesRankAndPrefixesMatchWithoutCase) {
    EXPECT_EQ(manager().setCodecPriority("G729/8000/1", 133), Status::Success);
    EXPECT_EQ(manager().setCodecPriority("pcma", 132), Status::Success);
    EXPECT_EQ(manager().setCodecPriority("PCMU/8000/1", 131), Status::Success);
    EXPECT_EQ(ids(manager().codecs()),
              (std::vector<std::string>{"G729/8000/1@133", "PCMA/8000/1@132", "PCMU/8000/1@131"}));

    struct Case {
        const char* id;
        unsigned priority;
        int status;
    };
    for (const Case c : {Case{"iLBC", 10, Status::NotFound},
                         {"G722/16000", 10, Status::NotFound},
                         {"G729/8000/1", 256, Status::InvalidArgument}})
        EXPECT_EQ(manager().setCodecPriority(c.id, c.priority), c.status) << c.id;
    EXPECT_TRUE(manager().findCodecs("speex").empty());
    // The empty prefix matches every codec; equal priorities keep registration order.
    EXPECT_EQ(manager().setCodecPriority("", 7), Status::Success);
    EXPECT_EQ(ids(manager().codecs()),
              (std::vector<std::string>{"PCMU/8000/1@7", "PCMA/8000/1@7", "G729/8000/1@7"}));
}

TEST_F(CodecManagerTest, DisabledCodecsAreNotFoundByPayload) {
    CodecInfo info;
    ASSERT_EQ(manager().findByPayload(18, "", 8000, &info), Status::Success);
    EXPECT_EQ(info.encodingName, "G729");
    ASSERT_EQ(manager().setCodecPriority("G729", 0), Status::Success);
    EXPECT_EQ(manager().findByPayload(18, "", 8000, &info), Status::NotFound);
    ASSERT_EQ(manager().findByPayload(97, "pcmu", 8000, &info), Status::Success);
    EXPECT_EQ(info.pt, 0u); // the codec's own description
    EXPECT_EQ(manager().findByPayload(3, "", 8000, &info), Status::NotFound);
}

TEST_F(CodecManagerTest, FactoriesRegisterOnceAndUnregister) {
    CodecFactory* any = manager().codecs().front().factory;
    EXPECT_EQ(manager().registerFactory(any), Status::InvalidOperation);
    EXPECT_EQ(manager().registerFactory(nullptr), Status::InvalidArgument);
    EXPECT_EQ(manager().unregisterFactory(any), Status::Success);
    EXPECT_EQ(manager().unregisterFactory(any), Status::NotFound);
    EXPECT_EQ(manager().codecs().size(), 1u);
    Codec* codec = nullptr;
    EXPECT_EQ(manager().allocCodec(CodecInfo{MediaType::Audio, 0, "PCMU", 8000, 1}, &codec),
              Status::NotFound);
}

} // namespace
