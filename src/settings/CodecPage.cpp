/*
 * Keeps the codec page's editing copy of the two lists: enabled in preference order, and disabled.
 * load fills the copy from the codec file, converted to engine names, and adds the fallback codecs
 * when the file is missing or short. It then appends to the disabled list every catalog codec that
 * neither list names. The move methods shift entries between or within the lists and turn Apply
 * on. SaveCodecLists writes the lists, and ok saves them and, while calls are allowed, hands the
 * order to the engine.
 */
#include "settings/CodecPage.h"

#include "platform/DataFolder.h"

#include <algorithm>

namespace orvanta {

namespace {

// The match ignores case, so "pcmu/8000/1" and "PCMU/8000/1" count as one codec.
bool listed(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Appends the selected entries that fit, in ascending order, then removes
// them from the source from the highest index down.
void moveSelected(QStringList& from, QStringList& to, QList<int> selected)
{
    // Sorting and dropping duplicates keeps a codec from being appended twice; for example,
    // selecting {2, 0, 2} from [A, B, C] appends A and then C and leaves [B].
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    QList<int> moved;
    for (const int index : selected) {
        // Indices out of range are skipped, and once the target holds kMaxCodecsPerList names the
        // remaining selected entries stay in the source.
        if (index < 0 || index >= from.size() || to.size() >= kMaxCodecsPerList) {
            continue;
        }
        to.append(from.at(index));
        moved.append(index);
    }
    for (auto it = moved.crbegin(); it != moved.crend(); ++it) {
        from.removeAt(*it);
    }
}

QList<int> everyIndexOf(const QStringList& names)
{
    QList<int> indices;
    for (int i = 0; i < names.size(); ++i) {
        indices.append(i);
    }
    return indices;
}

}

// A name already in either list is not added again, and nothing is added to a full list.
void CodecPageModel::addUnlisted(QStringList& list, const QString& name)
{
    if (!listed(lists_.enabled, name) && !listed(lists_.disabled, name) &&
        list.size() < kMaxCodecsPerList) {
        list.append(name);
    }
}

void CodecPageModel::load()
{
    applyEnabled_ = false;
    const CodecFileRead read = readCodecFile();
    lists_ = CodecLists{};
    for (const QString& name : read.lists.enabled) {
        lists_.enabled.append(codecEngineName(name));
    }
    for (const QString& name : read.lists.disabled) {
        lists_.disabled.append(codecEngineName(name));
    }
    // Fallbacks go after whatever was read, so a short file whose enabled list held only
    // "opus/48000/2" yields [opus/48000/2, G729/8000/1, G723/8000/1].
    if (!read.complete) {
        for (const char* fallback : kCodecsEnabledWithoutFile) {
            addUnlisted(lists_.enabled, QLatin1String(fallback));
        }
    }
    // While the engine is stopped the catalog is empty, and nothing is added here.
    for (const QString& name : catalog_.availableCodecs()) {
        addUnlisted(lists_.disabled, name);
    }
}

QStringList CodecPageModel::unavailableCodecs() const
{
    const QStringList available = catalog_.availableCodecs();
    QStringList missing;
    // An empty catalog means the engine is not running; returning nothing then keeps every enabled
    // codec from being reported as unavailable.
    if (available.isEmpty()) {
        return missing;
    }
    for (const QString& name : lists_.enabled) {
        if (!listed(available, name)) {
            missing.append(name);
        }
    }
    return missing;
}

void CodecPageModel::moveToEnabled(const QList<int>& selectedDisabled)
{
    applyEnabled_ = true;
    moveSelected(lists_.disabled, lists_.enabled, selectedDisabled);
}

void CodecPageModel::moveToDisabled(const QList<int>& selectedEnabled)
{
    applyEnabled_ = true;
    moveSelected(lists_.enabled, lists_.disabled, selectedEnabled);
}

void CodecPageModel::moveAllToEnabled()
{
    applyEnabled_ = true;
    moveSelected(lists_.disabled, lists_.enabled, everyIndexOf(lists_.disabled));
}

void CodecPageModel::moveAllToDisabled()
{
    applyEnabled_ = true;
    moveSelected(lists_.enabled, lists_.disabled, everyIndexOf(lists_.enabled));
}

std::optional<int> CodecPageModel::moveUp(const QList<int>& selectedEnabled)
{
    return moveSingleBy(selectedEnabled, -1);
}

std::optional<int> CodecPageModel::moveDown(const QList<int>& selectedEnabled)
{
    return moveSingleBy(selectedEnabled, 1);
}

std::optional<int> CodecPageModel::moveSingleBy(const QList<int>& selectedEnabled, int step)
{
    // Apply turns on even when the move is refused below.
    applyEnabled_ = true;
    // Only a single selection moves, and the return is the entry's new row; for example,
    // moveUp({2}) swaps rows 2 and 1 and returns 1, while moveUp({0}) returns nullopt.
    if (selectedEnabled.size() != 1) {
        return std::nullopt;
    }
    const int index = selectedEnabled.front();
    const int target = index + step;
    const int size = static_cast<int>(lists_.enabled.size());
    if (index < 0 || index >= size || target < 0 || target >= size) {
        return std::nullopt;
    }
    lists_.enabled.swapItemsAt(index, target);
    return target;
}

bool CodecPageModel::SaveCodecLists()
{
    // Without a data folder nothing is written and Apply stays on; otherwise Apply turns off once
    // the write has been attempted.
    if (!platform::prepareDataFolder()) {
        return false;
    }
    saveCodecFile(lists_);
    applyEnabled_ = false;
    return true;
}

void CodecPageModel::ok()
{
    SaveCodecLists();
    // While calls are not allowed the engine is left alone, and the saved file is read again at
    // the next engine start.
    if (registration_.callsAllowed()) {
        ApplyCodecPriorities(engine_, catalog_);
    }
}

}
