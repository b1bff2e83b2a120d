#include "records/RecordsStore.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <map>
#include <tuple>

#include "records/RecordsSchema.h"
#include "records/RecordsSql.h"
#include "records/logic/CheckErrors.h"

namespace kova {
namespace {

QString newConnectionName() {
    return "kova-records-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string errorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? std::string("未知错误") : text.toStdString();
}

// host, port, user, password and name from "postgresql://user:password@host:port/name?opt=v";
// options in the query go to libpq as they are (sslmode=require). The display name leaves the
// password out.
std::string configureSite(QSqlDatabase& db, const std::string& url, int connectTimeout,
                          std::string& displayName) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    const QString name = parsed.path().mid(1);
    if (!parsed.isValid() || (scheme != "postgresql" && scheme != "postgres") ||
        parsed.host().isEmpty() || name.isEmpty()) {
        return "站点记录数据库地址无法识别（应为 postgresql://用户@主机:端口/数据库）：" + url;
    }
    db.setHostName(parsed.host());
    db.setPort(parsed.port(5432));
    db.setDatabaseName(name);
    db.setUserName(parsed.userName(QUrl::FullyDecoded));
    db.setPassword(parsed.password(QUrl::FullyDecoded));
    // Bounded waits: a station must not hang on a server that went away.
    QStringList options{QStringLiteral("connect_timeout=%1").arg(std::max(2, connectTimeout)),
                        "keepalives_idle=10", "keepalives_interval=3", "keepalives_count=3",
                        "tcp_user_timeout=10000"};
    for (const auto& [key, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        options << key + "=" + value;
    }
    db.setConnectOptions(options.join(";"));
    displayName = QStringLiteral("%1:%2/%3")
                      .arg(parsed.host())
                      .arg(parsed.port(5432))
                      .arg(name)
                      .toStdString();
    return {};
}

auto newestFirst = [](const CalibRecord& a, const CalibRecord& b) {
    return std::tie(a.utcMs, a.id) > std::tie(b.utcMs, b.id);
};

}  // namespace

struct RecordsStore::Connections {
    QString local = newConnectionName();
    QString site = newConnectionName();
    std::string siteName;

    QSqlDatabase localDb() const { return QSqlDatabase::database(local, false); }
    QSqlDatabase siteDb() const { return QSqlDatabase::database(site, false); }

    ~Connections() {
        for (const QString& name : {local, site}) {
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
    }
};

RecordsStore::RecordsStore(RecordsLocation location, RecordsStoreOptions options)
    : location_(std::move(location)), options_(std::move(options)) {}

RecordsStore::~RecordsStore() = default;

std::int64_t RecordsStore::now() const {
    if (options_.monotonicMs) {
        return options_.monotonicMs();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RecordsStore::open() {
    db_ = std::make_unique<Connections>();
    openError_.clear();
    localOpen_ = false;
    siteRefused_ = false;
    nextSiteTry_.reset();

    // A damaged file is refused before SQLite may write to it (WAL, journal).
    openError_ = sqliteHeaderProblem(location_.localFile);
    if (openError_.empty()) {
        QSqlDatabase local = QSqlDatabase::addDatabase("QSQLITE", db_->local);
        local.setDatabaseName(QString::fromStdString(location_.localFile));
        // Several tools of a station write at once: wait for the lock instead of failing.
        local.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options_.busyTimeoutMs));
        if (!local.open()) {
            openError_ = "无法打开标定记录数据库 " + location_.localFile + "：" +
                         errorText(local.lastError());
        } else {
            openError_ =
                prepareRecordsSchema(local, SqlDialect::Sqlite, location_.localFile).message;
            localOpen_ = openError_.empty();
            if (!localOpen_) {
                local.close();
            }
        }
    }
    if (hasSite()) {
        QSqlDatabase site = QSqlDatabase::addDatabase("QPSQL", db_->site);
        const std::string bad =
            configureSite(site, location_.siteUrl, options_.connectTimeoutSeconds, db_->siteName);
        if (!bad.empty()) {
            siteRefused_ = true;
            openError_ = bad;
        } else {
            siteReady();
            if (siteRefused_ && openError_.empty()) {
                openError_ = problem_;
            }
        }
    }
    return openError_.empty();
}

bool RecordsStore::siteReady() {
    if (!db_ || !hasSite() || siteRefused_) {
        return false;
    }
    QSqlDatabase site = db_->siteDb();
    if (site.isOpen()) {
        return true;
    }
    if (nextSiteTry_ && now() < *nextSiteTry_) {
        return false;
    }
    if (!site.open()) {
        siteFailed("无法连接站点记录数据库 " + db_->siteName + "：" + errorText(site.lastError()));
        return false;
    }
    const SchemaResult schema = prepareRecordsSchema(site, SqlDialect::Postgres, db_->siteName);
    if (!schema.message.empty()) {
        siteRefused_ = schema.refused;
        siteFailed(schema.message);
        return false;
    }
    nextSiteTry_.reset();
    return true;
}

void RecordsStore::siteFailed(const std::string& why) {
    db_->siteDb().close();
    nextSiteTry_ = now() + std::int64_t{options_.retrySeconds} * 1000;
    problem_ = why;
}

std::string RecordsStore::storeLocally(const CalibRecord& record) {
    if (!localOpen_) {
        return openError_;
    }
    QSqlDatabase local = db_->localDb();
    return insertRecord(local, SqlDialect::Sqlite, record, hasSite());
}

void RecordsStore::retryUnsaved() {
    while (!unsaved_.empty()) {
        const CalibRecord& record = unsaved_.front();
        if (!storeLocally(record).empty()) {
            QSqlDatabase site = siteReady() ? db_->siteDb() : QSqlDatabase();
            if (!site.isOpen() || !insertRecord(site, SqlDialect::Postgres, record).empty()) {
                return;
            }
        }
        unsaved_.erase(unsaved_.begin());
    }
}

AppendResult RecordsStore::append(CalibRecord record) {
    if (record.id.empty()) {
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    }
    if (record.utcMs == 0) {
        // Strictly later than this store's previous record: two saves within one millisecond
        // (a tolerance typed twice) must still read back newest first.
        record.utcMs =
            std::max<std::int64_t>(QDateTime::currentMSecsSinceEpoch(), lastStampedMs_ + 1);
        lastStampedMs_ = record.utcMs;
    }
    AppendResult result;
    result.id = record.id;
    if (!db_) {
        open();
    }
    retryUnsaved();
    if (const std::string error = storeLocally(record); !error.empty()) {
        if (siteReady()) {
            QSqlDatabase site = db_->siteDb();
            const std::string siteError = insertRecord(site, SqlDialect::Postgres, record);
            if (siteError.empty()) {
                result.status = AppendStatus::Stored;
                return result;
            }
            siteFailed("无法写入站点记录数据库 " + db_->siteName + "：" + siteError);
        }
        unsaved_.push_back(std::move(record));
        result.status = AppendStatus::Failed;
        result.message = "记录尚未保存（" + error + "），下次保存时再试";
        return result;
    }
    if (!hasSite()) {
        result.status = AppendStatus::Stored;
        return result;
    }
    sendQueued();
    std::string error;
    QSqlDatabase local = db_->localDb();
    const auto queued = queuedIds(local, error);
    const bool waiting =
        !queued || std::find(queued->begin(), queued->end(), result.id) != queued->end();
    result.status = waiting ? AppendStatus::Queued : AppendStatus::Stored;
    result.message = waiting ? kRecordsQueuedText : "";
    return result;
}

AppendResult RecordsStore::setTolerance(const RecordChannel& channel, double percent,
                                        const std::string& operatorName) {
    CalibRecord record;
    record.kind = RecordKind::Tolerance;
    record.channel = channel;
    record.operatorName = operatorName;
    record.tolerancePercent = percent;
    return append(std::move(record));
}

int RecordsStore::sendQueued() {
    if (!localOpen_ || !siteReady()) {
        return 0;
    }
    QSqlDatabase local = db_->localDb();
    QSqlDatabase site = db_->siteDb();
    std::string error;
    const auto ids = queuedIds(local, error);
    if (!ids) {
        problem_ = error;
        return 0;
    }
    int sent = 0;
    for (const std::string& id : *ids) {
        RecordQuery query;
        query.id = id;
        const auto found = selectRecords(local, query, error);
        if (!found) {
            problem_ = error;
            break;
        }
        if (!found->empty()) {
            // Idempotent by id: a record that reached the site before a crash or by another
            // process of this station is not stored twice.
            error = insertRecord(site, SqlDialect::Postgres, found->front());
            if (!error.empty()) {
                siteFailed("无法写入站点记录数据库 " + db_->siteName + "：" + error);
                break;
            }
        }
        if (removeFromQueue(local, id).empty()) {
            ++sent;
        }
    }
    return sent;
}

int RecordsStore::queuedCount() {
    int count = static_cast<int>(unsaved_.size());
    if (localOpen_ && hasSite()) {
        std::string error;
        QSqlDatabase local = db_->localDb();
        if (const auto ids = queuedIds(local, error)) {
            count += static_cast<int>(ids->size());
        }
    }
    return count;
}

std::vector<CalibRecord> RecordsStore::read(const std::vector<RecordKind>& kinds,
                                            const ChannelQuery& channel,
                                            std::optional<std::int64_t> notAfter, int limit) {
    problem_.clear();
    RecordQuery query;
    query.channel = channel.channel;
    query.station = channel.station;
    query.device = channel.device;
    query.kinds = kinds;
    query.notAfterUtcMs = notAfter;
    query.limit = limit;
    std::string error;
    if (siteReady()) {
        QSqlDatabase site = db_->siteDb();
        if (auto records = selectRecords(site, query, error)) {
            if (localOpen_) {
                RecordQuery queued = query;
                queued.onlyQueued = true;
                QSqlDatabase local = db_->localDb();
                for (CalibRecord& r :
                     selectRecords(local, queued, error).value_or(std::vector<CalibRecord>{})) {
                    const auto same = [&](const CalibRecord& s) { return s.id == r.id; };
                    if (std::none_of(records->begin(), records->end(), same)) {
                        records->push_back(std::move(r));
                    }
                }
            }
            std::sort(records->begin(), records->end(), newestFirst);
            if (limit > 0 && records->size() > static_cast<std::size_t>(limit)) {
                records->resize(static_cast<std::size_t>(limit));
            }
            return *records;
        }
        siteFailed("无法读取站点记录数据库 " + db_->siteName + "：" + error);
    }
    const std::string siteProblem =
        hasSite() ? problem_ + (problem_.empty() ? "" : "；") + "只显示本机的记录" : "";
    if (!localOpen_) {
        problem_ = siteProblem.empty() ? openError_ : siteProblem;
        return {};
    }
    QSqlDatabase local = db_->localDb();
    auto records = selectRecords(local, query, error);
    problem_ = records ? siteProblem : error;
    return records.value_or(std::vector<CalibRecord>{});
}

std::vector<CalibRecord> RecordsStore::history(const ChannelQuery& query) {
    return read({RecordKind::Calibration, RecordKind::Check}, query, std::nullopt, 0);
}

std::optional<CalibRecord> RecordsStore::latestCheck(const ChannelQuery& query) {
    auto found = read({RecordKind::Check}, query, std::nullopt, 1);
    return found.empty() ? std::nullopt : std::optional<CalibRecord>(std::move(found.front()));
}

std::optional<CalibRecord> RecordsStore::latestCalibrationBefore(const CalibRecord& check) {
    const ChannelQuery query{check.channel.channel, check.channel.station, check.channel.device};
    auto found = read({RecordKind::Calibration}, query, check.utcMs, 1);
    return found.empty() ? std::nullopt : std::optional<CalibRecord>(std::move(found.front()));
}

double RecordsStore::tolerance(const ChannelQuery& query) {
    const auto found = read({RecordKind::Tolerance}, query, std::nullopt, 1);
    return found.empty() ? kDefaultTolerancePercent : found.front().tolerancePercent;
}

std::vector<RecordChannel> RecordsStore::channels() {
    std::map<std::tuple<std::string, std::string, int>, RecordChannel> known;
    std::string error;
    for (bool site : {true, false}) {
        if (site ? !siteReady() : !localOpen_) {
            continue;
        }
        QSqlDatabase db = site ? db_->siteDb() : db_->localDb();
        for (RecordChannel& c : selectChannels(db, error).value_or(std::vector<RecordChannel>{})) {
            known.try_emplace({c.station, c.device, c.channel}, std::move(c));
        }
    }
    std::vector<RecordChannel> result;
    result.reserve(known.size());
    for (auto& [key, channel] : known) {
        result.push_back(std::move(channel));
    }
    return result;
}

}  // namespace kova
