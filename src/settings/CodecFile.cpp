#include "settings/CodecFile.h"

#include "platform/DataFolder.h"
#include "records/RecordFile.h"
#include "settings/SettingsRecords.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace orvanta {

namespace {

constexpr int kHighestPriority = 255;

// The codecs the page shows by another name than the engine's.
struct ShownName {
    const char* engine;
    const char* shown;
};
constexpr ShownName kShownNames[] = {{"PCMU/8000/1", "G711 uLaw"}, {"PCMA/8000/1", "G711 aLaw"}};

// The four codecs the engine is told about first, each time: G729 alone on.
struct KnownCodec {
    const char* name;
    int priority;
};
constexpr KnownCodec kKnownCodecs[] = {
    {"G729/8000/1", kHighestPriority}, {"G723/8000/1", 0}, {"PCMU/8000/1", 0}, {"PCMA/8000/1", 0}};

// Added to the first start's codec file: most phones have it, while G729
// alone reaches few of them.
constexpr const char* kWidelySupported = "opus/48000/2";

void setKnownCodecs(CodecPriorityEngine& engine)
{
    for (const KnownCodec& codec : kKnownCodecs) {
        engine.setCodecPriority(codec.name, codec.priority);
    }
}

bool isKnownCodec(const QString& name)
{
    return std::any_of(std::begin(kKnownCodecs), std::end(kKnownCodecs), [&](const KnownCodec& c) {
        return name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
    });
}

}

CodecFileRead decodeCodecFile(const std::optional<QByteArray>& bytes)
{
    CodecFileRead read;
    if (!bytes) {
        return read;
    }
    RecordReader reader(*bytes);
    LoadArchive archive(reader);
    visitCodecFile(reader, archive, read.lists);
    read.complete = !reader.failed();
    return read;
}

QByteArray encodeCodecFile(const CodecLists& lists)
{
    RecordWriter writer;
    for (const QStringList* list : {&lists.enabled, &lists.disabled}) {
        writer.writeInt(static_cast<std::int32_t>(list->size()));
        for (const QString& name : *list) {
            writer.writeString(name);
        }
    }
    return writer.bytes();
}

CodecFileRead readCodecFile()
{
    return decodeCodecFile(readRecordFileBytes(kCodecRecordKind));
}

bool saveCodecFile(const CodecLists& lists)
{
    return writeRecordFileBytes(kCodecRecordKind, encodeCodecFile(lists));
}

QString codecDisplayName(const QString& engineName)
{
    for (const ShownName& name : kShownNames) {
        if (engineName == QLatin1String(name.engine)) {
            return QLatin1String(name.shown);
        }
    }
    return engineName;
}

QString codecEngineName(const QString& shownName)
{
    for (const ShownName& name : kShownNames) {
        if (shownName == QLatin1String(name.shown)) {
            return QLatin1String(name.engine);
        }
    }
    return shownName;
}

void ApplyCodecPriorities(CodecPriorityEngine& engine, const CodecCatalog& catalog,
                          const CodecFileRead& file)
{
    setKnownCodecs(engine);
    int priority = kHighestPriority;
    for (const QString& name : file.lists.enabled) {
        engine.setCodecPriority(name.toLocal8Bit(), priority);
        --priority;
    }
    for (const QString& name : file.lists.disabled) {
        engine.setCodecPriority(name.toLocal8Bit(), 0);
    }
    if (!file.complete) {
        setKnownCodecs(engine);
    }
    // The engine would offer its own defaults for the codecs left out; the
    // page shows them as disabled. The known four stay as set above. The
    // engine turns them off itself without a listing, which would wait for
    // its start.
    if (engine.disableUnnamedCodecs()) {
        return;
    }
    for (const QString& name : catalog.availableCodecs()) {
        if (!isKnownCodec(name) && !file.lists.enabled.contains(name, Qt::CaseInsensitive) &&
            !file.lists.disabled.contains(name, Qt::CaseInsensitive)) {
            engine.setCodecPriority(name.toLocal8Bit(), 0);
        }
    }
}

void ApplyCodecPriorities(CodecPriorityEngine& engine, const CodecCatalog& catalog)
{
    ApplyCodecPriorities(engine, catalog, readCodecFile());
}

CodecLists defaultCodecLists()
{
    CodecLists lists;
    for (const char* name : kCodecsEnabledWithoutFile) {
        lists.enabled.append(QLatin1String(name));
    }
    lists.enabled.append(QLatin1String(kWidelySupported));
    return lists;
}

bool writeDefaultCodecFileIfMissing()
{
    std::error_code error;
    if (std::filesystem::exists(platform::recordFilePath(kCodecRecordKind), error) || error) {
        return false;
    }
    return saveCodecFile(defaultCodecLists());
}

}
