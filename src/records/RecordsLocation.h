#pragma once
// Where the records live: the station's SQLite file CalibRecords.db in the configuration
// directory, and optionally a site database (PostgreSQL) every station of a site writes to.
// The tool and kovarecords find it the same way.

#include <string>

namespace kova {

inline constexpr const char* kRecordsFileName = "CalibRecords.db";
inline constexpr const char* kRecordsSection = "RECORDS";
inline constexpr const char* kRecordsDatabaseKey = "DATABASE";
inline constexpr const char* kRecordsDatabaseVariable = "KOVA_RECORDS_DATABASE";

struct RecordsLocation {
    std::string localFile;  // host path of the station's SQLite file (also the send queue)
    std::string siteUrl;    // "postgresql://user[:password]@host[:port]/name"; empty: none
};

// From the environment record's ConfigDir and the sysKOVA.ini path (Windows-style texts, as the
// tool builds them). $KOVA_RECORDS_DATABASE, when set, replaces the ini's [RECORDS] DATABASE;
// set but empty it keeps the station on its own file.
RecordsLocation recordsLocation(const std::string& configDir, const std::string& sysIniPath);

}  // namespace kova
