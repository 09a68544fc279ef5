#pragma once

#include "records/RecordDump.h"

#include <string>
#include <vector>

namespace orvanta {

// Every kind of record file the dialer keeps in its data folder; each
// subsystem that owns one adds its list here.
std::vector<RecordKind> allRecordKinds();

// True for the file name of one of those record files, and for no other.
bool isOurRecordFileName(const std::string& fileName);

}
