/*
 * Checks how ApplyCodecPriorities turns the stored codec file into setCodecPriority calls on a
 * fake engine. It also checks how codecs that neither list names are turned off afterwards, that
 * the default codec file is written only when none exists, and that EngineCodecs lists an engine's
 * names and passes priorities through. Each table case deletes the codec record and may write raw
 * bytes in its place. It then runs on a fresh FakeCodecEngine and compares every recorded call, in
 * order.
 */
#include "FakeEngine.h"
#include "settings/SettingsFixture.h"

#include "settings/CodecFile.h"
#include "settings/EngineCodecs.h"
#include "settings/SettingsRecords.h"

namespace orvanta::test {
namespace {

using Calls = std::vector<FakeCodecEngine::Call>;

// The four calls each run begins with: G729 at 255 and the other three at 0. Every expected
// sequence starts from this.
const Calls kKnownCodecs = {
    {"G729/8000/1", 255}, {"G723/8000/1", 0}, {"PCMU/8000/1", 0}, {"PCMA/8000/1", 0}};

// Takes the first list by value, so the constant tables stay unchanged while cases chain sequences
// with +.
Calls operator+(Calls first, const Calls& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// An empty file means no codec record exists at all. Otherwise the bytes are written as they are,
// even when cut short.
struct SequenceCase {
    const char* name;
    std::optional<QByteArray> file;
    Calls expected;
};

using CodecPriorities = SettingsFixture;

TEST_F(CodecPriorities, EngineGetsTheKnownCodecsThenTheFileInOrder)
{
    // Removing the last two bytes cuts into the final disabled name, GSM. Reading keeps G722, PCMU
    // and opus, then falls back to the known codecs a second time.
    const QByteArray truncated =
        codecFileBytes({"G722/8000/1", "PCMU/8000/1"}, {"opus/48000/2", "GSM/8000/1"});
    // 31 names: G722 first, then thirty copies of L16.
    std::vector<const char*> thirtyOne(31, "L16/44100/1");
    thirtyOne.front() = "G722/8000/1";
    // The expected sequence has G722 at 255, then 254 down to 226 for L16: 29 more calls. That
    // makes thirty named codecs, and the 31st name gets no call.
    Calls thirtyCalls = kKnownCodecs + Calls{{"G722/8000/1", 255}};
    for (int priority = 254; priority >= 226; --priority) {
        thirtyCalls.push_back({"L16/44100/1", priority});
    }
    const SequenceCase cases[] = {
        {"no file: the known codecs twice", std::nullopt, kKnownCodecs + kKnownCodecs},
        {"enabled PCMA then G729", codecFileBytes({"PCMA/8000/1", "G729/8000/1"}, {}),
         kKnownCodecs + Calls{{"PCMA/8000/1", 255}, {"G729/8000/1", 254}}},
        {"cut inside the disabled list: what was read, then the known codecs",
         truncated.left(truncated.size() - 2),
         kKnownCodecs + Calls{{"G722/8000/1", 255}, {"PCMU/8000/1", 254}, {"opus/48000/2", 0}} +
             kKnownCodecs},
        {"nothing enabled: G729 keeps its 255 unless disabled", codecFileBytes({}, {"G729/8000/1"}),
         kKnownCodecs + Calls{{"G729/8000/1", 0}}},
        {"past thirty names nothing more is offered", codecFileBytes(thirtyOne, {}), thirtyCalls},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted first so that one case's file cannot leak into the next.
        std::filesystem::remove(recordPath(kCodecRecordKind));
        if (c.file) {
            writeRaw(kCodecRecordKind, *c.file);
        }
        FakeCodecEngine engine;
        // An empty catalog, so no codec is left for the turning-off pass.
        ApplyCodecPriorities(engine, FakeCodecCatalog{});
        EXPECT_EQ(engine.calls, c.expected);
    }
}

// After that sequence, what the engine has and neither list names is turned
// off, so the offer holds nothing the page shows as disabled. The four known
// codecs keep what the sequence gave them.
TEST_F(CodecPriorities, CodecsNeitherListNamesAreTurnedOffAfterTheSequence)
{
    FakeCodecCatalog catalog;
    catalog.codecs = {"opus/48000/2", "speex/16000/1", "PCMU/8000/1",
                      "PCMA/8000/1",  "G729/8000/1",   "GSM/8000/1"};
    // The three catalog codecs that kKnownCodecs does not name, each expected to be set to 0 once,
    // in catalog order.
    const Calls unlistedOff = {{"opus/48000/2", 0}, {"speex/16000/1", 0}, {"GSM/8000/1", 0}};
    const SequenceCase cases[] = {
        {"no file: G729 alone", std::nullopt, kKnownCodecs + kKnownCodecs + unlistedOff},
        {"enabled PCMA then G729", codecFileBytes({"PCMA/8000/1", "G729/8000/1"}, {}),
         kKnownCodecs + Calls{{"PCMA/8000/1", 255}, {"G729/8000/1", 254}} + unlistedOff},
        {"listed in another case or disabled: no second call",
         codecFileBytes({"OPUS/48000/2"}, {"speex/16000/1"}),
         kKnownCodecs + Calls{{"OPUS/48000/2", 255}, {"speex/16000/1", 0}, {"GSM/8000/1", 0}}},
        {"nothing enabled: G729 alone, as the sequence left it", codecFileBytes({}, {}),
         kKnownCodecs + unlistedOff},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(recordPath(kCodecRecordKind));
        if (c.file) {
            writeRaw(kCodecRecordKind, *c.file);
        }
        FakeCodecEngine engine;
        ApplyCodecPriorities(engine, catalog);
        EXPECT_EQ(engine.calls, c.expected);
        // The fake engine answers false by default, so the catalog listing decides which codecs
        // get turned off.
        EXPECT_EQ(engine.disableUnnamedAsked, 1);
    }
}

// An engine that turns the unnamed codecs off itself is not asked for its
// listing, which would wait for it to start.
TEST_F(CodecPriorities, AnEngineThatTurnsUnnamedCodecsOffItselfIsNotListed)
{
    // Counts how often its listing is asked for. The counter is mutable because availableCodecs is
    // const.
    class CountingCatalog : public CodecCatalog {
    public:
        QStringList availableCodecs() const override
        {
            ++listed;
            return {"opus/48000/2"};
        }
        mutable int listed = 0;
    } catalog;
    writeRaw(kCodecRecordKind, codecFileBytes({"PCMA/8000/1"}, {}));
    FakeCodecEngine engine;
    // The engine reports that it turned unnamed codecs off itself, so no off calls follow the
    // sequence and the catalog stays unread.
    engine.canDisableUnnamed = true;
    ApplyCodecPriorities(engine, catalog);
    EXPECT_EQ(engine.calls, (kKnownCodecs + Calls{{"PCMA/8000/1", 255}}));
    EXPECT_EQ(engine.disableUnnamedAsked, 1);
    EXPECT_EQ(catalog.listed, 0);
}

// The first engine start writes a codec file the page can show: the codecs
// shown without a file, then opus. An existing file, even a short one, is
// the user's and stays.
TEST_F(CodecPriorities, AMissingCodecFileGetsTheDefaultsWithOpusLast)
{
    // Returns true when it writes. The default file enables G729, G723 and opus and disables
    // nothing.
    ASSERT_TRUE(writeDefaultCodecFileIfMissing());
    EXPECT_EQ(readRaw(kCodecRecordKind),
              codecFileBytes({"G729/8000/1", "G723/8000/1", "opus/48000/2"}, {}));

    // Six bytes: the four-byte count plus part of the first string header. The file is incomplete,
    // but it still counts as existing and stays untouched.
    const QByteArray shortFile = codecFileBytes({"PCMA/8000/1"}, {}).left(6);
    writeRaw(kCodecRecordKind, shortFile);
    EXPECT_FALSE(writeDefaultCodecFileIfMissing());
    EXPECT_EQ(readRaw(kCodecRecordKind), shortFile);
}

// An engine that knows three codecs, one with a name longer than any
// buffer, and keeps the priorities it is given.
struct CodecEngine : test::FakeEngine {
    std::vector<std::pair<std::string, int>> priorities;
    int getNumOfCodecs() override { return 3; }
    // Copies what fits into the buffer and returns the full name length. The 80-character name can
    // therefore be seen not to fit, and the test expects it to be missing from the list.
    int getCodec(int index, char* buffer, int capacity) override
    {
        const std::string names[] = {"opus/48000/2", std::string(80, 'x'), "PCMA/8000/1"};
        const std::string& name = names[index];
        std::snprintf(buffer, static_cast<size_t>(capacity), "%s", name.c_str());
        return static_cast<int>(name.size());
    }
    int setCodecPriority(const char* name, int priority) override
    {
        priorities.emplace_back(name, priority);
        return 0;
    }
};

TEST(EngineCodecs, ListsWhatTheEngineNamesAndSkipsWhatDoesNotFit)
{
    test::FakeEngine none;
    // A plain FakeEngine yields an empty list.
    EXPECT_TRUE(EngineCodecs(none).availableCodecs().isEmpty());

    CodecEngine engine;
    EngineCodecs codecs(engine);
    EXPECT_EQ(codecs.availableCodecs(),
              (QStringList{QStringLiteral("opus/48000/2"), QStringLiteral("PCMA/8000/1")}));
    // The priority reaches the engine unchanged as a plain string and number.
    codecs.setCodecPriority("PCMA/8000/1", 254);
    EXPECT_EQ(engine.priorities, (std::vector<std::pair<std::string, int>>{{"PCMA/8000/1", 254}}));
}

}
}
