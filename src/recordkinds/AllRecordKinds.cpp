/*
 * Gathers the record kinds of every subsystem into one list and answers whether a file name
 * belongs to one of them.
 */
#include "recordkinds/AllRecordKinds.h"

#include "audio/AudioDeviceRecord.h"
#include "contacts/ContactBook.h"
#include "history/CallLog.h"
#include "records/SignInRecords.h"
#include "services/SmsLog.h"
#include "settings/SettingsRecords.h"

#include <algorithm>

namespace orvanta {

std::vector<RecordKind> allRecordKinds()
{
    std::vector<RecordKind> kinds;
    for (auto&& list : {signInRecordKinds(), contactRecordKinds(), callLogRecordKinds(),
                        settingsRecordKinds(), smsLogRecordKinds(), audioRecordKinds()}) {
        kinds.insert(kinds.end(), list.begin(), list.end());
    }
    return kinds;
}

bool isOurRecordFileName(const std::string& fileName)
{
    // Built once, on the first call, and reused afterwards; a name matches only when it equals a
    // kind's fileName exactly, case included.
    static const std::vector<RecordKind> kinds = allRecordKinds();
    const QString name = QString::fromStdString(fileName);
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](const RecordKind& kind) { return kind.fileName == name; });
}

}
