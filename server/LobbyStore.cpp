/*
 * Keeps players, their coins, items, follows, blocks, results, scores and achievements in one
 * SQLite database. Open must succeed first: it sets the connection up, creates the tables and
 * brings an older file up to date. Changes to player data then run through Transaction, directly
 * or by way of Change, where a step that alters no row undoes the whole change and gives
 * TE_ERR_ARGUMENT. Reads go through Number for a single figure or through a Statement for rows.
 * Both sides share the prepared statements cached by SQL text, which Close must finalize before it
 * lets the connection go.
 */
#include "server/LobbyStore.h"
#include "server/LobbyDigest.h"

#include <algorithm>
#include <ctime>
#include <random>
#include <sqlite3.h>

#include "engine/runtime/TorvelTypes.h"

namespace {

// Guests and accounts share one numbering, so that neither can ever take the other's id.
const int64_t kFirstPlayer = 1001;
// Milliseconds a statement waits for a lock held by another connection before it fails as busy.
const int kBusyMs = 2000;

// The tables; a new version only ever adds a table or a column.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, guest INTEGER NOT NULL,
  salt TEXT NOT NULL DEFAULT '', verifier_salt TEXT NOT NULL DEFAULT '',
  verifier TEXT NOT NULL DEFAULT '', email TEXT NOT NULL DEFAULT '',
  token TEXT NOT NULL DEFAULT '', coins INTEGER NOT NULL DEFAULT 0 CHECK(coins >= 0),
  created INTEGER NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS account_names ON players(name) WHERE guest = 0;
CREATE TABLE IF NOT EXISTS follows(follower INTEGER, target INTEGER, PRIMARY KEY(follower, target));
CREATE TABLE IF NOT EXISTS blocks(player INTEGER, target INTEGER, PRIMARY KEY(player, target));
CREATE TABLE IF NOT EXISTS items(player INTEGER, item INTEGER, amount INTEGER NOT NULL,
  enabled INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(player, item));
CREATE TABLE IF NOT EXISTS gifts(id INTEGER PRIMARY KEY, giver INTEGER, receiver INTEGER,
  item INTEGER, amount INTEGER, created INTEGER);
CREATE TABLE IF NOT EXISTS results(player INTEGER, room INTEGER, opponent INTEGER,
  opponent_name TEXT, outcome INTEGER, points INTEGER, created INTEGER,
  PRIMARY KEY(player, room));
CREATE TABLE IF NOT EXISTS scores(player INTEGER, mode INTEGER, points INTEGER NOT NULL,
  PRIMARY KEY(player, mode));
CREATE TABLE IF NOT EXISTS achievements(player INTEGER, key TEXT, created INTEGER,
  PRIMARY KEY(player, key));
)sql";

// Version 1: the figures a list page shows, kept with each change instead of counted over
// the whole history on every page, an index for the followers of a player, and one for
// names that differ only in case. Filled from what an older file holds, in one transaction.
const char* const kVersion1 = R"sql(
CREATE TABLE IF NOT EXISTS counters(player INTEGER PRIMARY KEY,
  wins INTEGER NOT NULL DEFAULT 0, ties INTEGER NOT NULL DEFAULT 0,
  losses INTEGER NOT NULL DEFAULT 0, followers INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS follows_target ON follows(target);
CREATE INDEX IF NOT EXISTS account_names_nocase ON players(name COLLATE NOCASE) WHERE guest = 0;
DELETE FROM counters;
INSERT INTO counters(player, wins, ties, losses)
  SELECT player, SUM(outcome = 1), SUM(outcome = 0), SUM(outcome = -1) FROM results
  GROUP BY player;
INSERT INTO counters(player, followers) SELECT target, COUNT(*) FROM follows WHERE true
  GROUP BY target ON CONFLICT(player) DO UPDATE SET followers = excluded.followers;
PRAGMA user_version = 1;
)sql";
// Must equal the user_version that the last upgrade script sets. If this were higher, Upgrade
// would run the script again at each open.
const int kSchemaVersion = 1;

using Value = std::variant<int64_t, std::string>;

// Whole seconds since the epoch, so two rows can carry the same time; queries that sort by it need
// a second key.
int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

} // namespace

// Gives 32 hexadecimal digits. Each takes the low four bits of one draw, as 16 values map evenly
// onto the 16 digits, which makes 128 bits in all.
std::string CLobbyStore::RandomText()
{
    std::random_device device;
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) out.push_back(digits[device() & 15]);
    return out;
}

namespace {

// The digest kept in place of the login response, which for this protocol is as good as
// the password: a stolen file does not let anyone log in.
std::string Verifier(const std::string& verifierSalt, const std::string& response)
{
    return CLobbyDigest::Md5Hex(verifierSalt + ":" + response);
}

// A use of one of the store's prepared statements: bound on the way in, reset on the way
// out, so that the statement is ready for the next use and holds no read open.
class Statement {
public:
    // Parameters count from 1 and the vector from 0, so values[0] becomes ?1. A null statement,
    // from SQL that could not be prepared, is accepted here and shows up later in Ok and Step.
    Statement(sqlite3_stmt* stmt, const std::vector<Value>& values) : m_stmt(stmt)
    {
        if (!m_stmt) return;
        for (size_t i = 0; i < values.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            if (const int64_t* n = std::get_if<int64_t>(&values[i]))
                sqlite3_bind_int64(m_stmt, at, *n);
            else {
                const std::string& text = std::get<std::string>(values[i]);
                // SQLITE_TRANSIENT makes SQLite copy the text. The values are often temporaries
                // that are gone before Step runs, so a pointer to them would dangle.
                sqlite3_bind_text(m_stmt, at, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
    }
    ~Statement()
    {
        if (!m_stmt) return;
        // A reset keeps the bound values, so they are cleared separately; otherwise a parameter
        // left unbound by the next use would silently take the old value.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    // A copy would reset the shared statement while the other object is still stepping through it.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_stmt != nullptr; }
    // A null statement reports SQLITE_ERROR, so loops that wait for SQLITE_ROW end at once and
    // Transaction sees a failure.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    // Columns count from 0, unlike parameters. Int and Text may be called only after Step has
    // returned SQLITE_ROW; a NULL reads as 0 here.
    int64_t Int(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column)
    {
        // A NULL column gives a null pointer, from which a std::string can't be built, so it
        // becomes empty text. The result is a copy and outlives the next Step.
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        return text ? reinterpret_cast<const char*>(text) : "";
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

CLobbyStore::CLobbyStore() = default;

CLobbyStore::~CLobbyStore() { Close(); }

// An empty path opens a store in memory that is lost on Close. After any failure the store is
// closed again and m_error holds the reason.
int CLobbyStore::Open(const std::string& path)
{
    Close();
    const std::string file = path.empty() ? ":memory:" : path;
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // Fail keeps the reason; the open's own code is the answer.
        (void)Fail("cannot open the store");
        // Comes after Fail, which reads the message from the connection. SQLite can hand back a
        // handle even when opening fails, and that handle must be released too.
        Close();
        return TE_ERR_OPEN;
    }
    // SQLite opens a file it may not write for reading only, and every change would then
    // fail one by one: such a store is refused here, with its reason.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        // Written by hand, because a read-only open counts as a success for SQLite and leaves no
        // error message to fetch.
        m_error = "the store " + file + " is read-only: the server needs to write it";
        Close();
        return TE_ERR_OPEN;
    }
    // Set before the statements below, since they already take locks and may have to wait for
    // them.
    sqlite3_busy_timeout(m_db, kBusyMs);
    // WAL with NORMAL sync: a committed change is in the log file, in the kernel's hands,
    // before it is answered, so it survives the process being killed; only a power cut may
    // take the last ones back, never the file's soundness. The store is this process's alone
    // (the data folder's lock keeps other servers off it), so it holds its file lock for as
    // long as it is open instead of taking and leaving it around every statement.
    if (Exec("PRAGMA locking_mode=EXCLUSIVE") != TE_OK ||
        Exec("PRAGMA journal_mode=WAL") != TE_OK || Exec("PRAGMA synchronous=NORMAL") != TE_OK ||
        Exec("PRAGMA foreign_keys=ON") != TE_OK || Exec(kSchema) != TE_OK || Upgrade() != TE_OK) {
        // Close leaves m_error alone, so the message of the statement that failed outlives the
        // connection.
        Close();
        return TE_ERR_MALFORMED;
    }
    return TE_OK;
}

// A new file starts at user_version 0 and takes this path too, filling the counters from empty
// tables.
int CLobbyStore::Upgrade()
{
    // Runs after the schema, because the upgrade script reads results and follows.
    if (Number("PRAGMA user_version", {}, 0) >= kSchemaVersion) return TE_OK;
    if (Exec("BEGIN IMMEDIATE") != TE_OK) return TE_ERR_DEVICE;
    // The version number is set inside the transaction. If a step fails, the rollback takes it
    // back as well, and the next open tries the whole upgrade again from the old state.
    if (Exec(kVersion1) == TE_OK && Exec("COMMIT") == TE_OK) return TE_OK;
    Rollback();
    return TE_ERR_DEVICE;
}

// Open and the destructor both call this, so it must work on a store that is already closed.
// Statements go first: sqlite3_close_v2 keeps a connection alive as long as one of them is not
// finalized.
void CLobbyStore::Close()
{
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// Prepares each SQL text once and keeps the statement until Close. Values therefore belong in
// parameters, as text with values written into it would add a new entry each time. Two Statement
// objects alive with the same SQL would share one sqlite3_stmt and disturb each other. A failed
// prepare returns null and is not cached.
sqlite3_stmt* CLobbyStore::Prepared(const std::string& sql)
{
    if (!m_db) return nullptr;
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        return nullptr;
    m_statements.emplace(sql, stmt);
    return stmt;
}

// Calls sqlite3_exec directly instead of Exec, so that m_error keeps the failure that led here.
void CLobbyStore::Rollback()
{
    // A failed write may have ended the transaction already (a full disk does): rolling
    // back then would only replace the real error with one about the rollback.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Must run before any other SQLite call on the connection, since sqlite3_errmsg tells only of the
// latest one. The fixed return value lets callers pass it straight on.
int CLobbyStore::Fail(const char* what)
{
    m_error = std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no store");
    return TE_ERR_DEVICE;
}

// Takes no values but may hold several statements, as the schema does; SQLite runs them in order
// and stops at the first that fails. It opens no transaction of its own.
int CLobbyStore::Exec(const char* sql)
{
    if (!m_db) return Fail("no store");
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return TE_OK;
    m_error = std::string("store: ") + (message ? message : "failed");
    // SQLite allocates the message, so it has to be freed by SQLite, after the copy into m_error.
    // Freeing null does nothing.
    sqlite3_free(message);
    return TE_ERR_DEVICE;
}

// Returns SQLite's first row, which is "ok" for a sound file and otherwise the first problem
// found.
std::string CLobbyStore::IntegrityCheck()
{
    if (!m_db) return "no store";
    Statement check(Prepared("PRAGMA integrity_check"), {});
    return check.Step() == SQLITE_ROW ? check.Text(0) : std::string(sqlite3_errmsg(m_db));
}

// A single step with the rules of Transaction: TE_OK means that at least one row was touched,
// TE_ERR_ARGUMENT that none matched or a constraint refused it.
int CLobbyStore::Change(const char* sql, const std::vector<Value>& values)
{
    return Transaction({{sql, values}});
}

// Runs the steps in order and commits only if each touched a row, so conditions can live in the
// SQL. Buying for 50 with 30 coins: the coin step matches no row, the result is TE_ERR_ARGUMENT
// and the item step is not reached. Steps must be INSERT, UPDATE or DELETE, because other
// statements leave sqlite3_changes at an earlier count.
int CLobbyStore::Transaction(const std::vector<std::pair<const char*, std::vector<Value>>>& steps)
{
    if (!m_db) return Fail("no store");
    // IMMEDIATE takes the write lock at the start, so a lock conflict shows here and not halfway
    // through the steps.
    if (Exec("BEGIN IMMEDIATE") != TE_OK) return TE_ERR_DEVICE;
    for (const auto& [sql, values] : steps) {
        int status = TE_OK;
        {
            // The inner block ends the statement's use before Rollback runs, so it is already
            // reset by then. Fail has to be called inside the block, while the connection still
            // holds this step's error.
            Statement statement(Prepared(sql), values);
            const int step = statement.Step();
            // Three outcomes: a touched row goes on to the next step, no row or a broken
            // constraint is the caller's input, and the rest, such as a full disk, is a device
            // error with its message kept.
            if (!statement.Ok())
                status = Fail("store statement failed");
            else if (step == SQLITE_DONE && sqlite3_changes(m_db) > 0)
                continue;
            else
                status = step == SQLITE_DONE || step == SQLITE_CONSTRAINT
                             ? TE_ERR_ARGUMENT
                             : Fail("store change failed");
        }
        Rollback();
        return status;
    }
    // A COMMIT that fails can leave the transaction open, which would make the next BEGIN fail, so
    // it is rolled back.
    if (Exec("COMMIT") == TE_OK) return TE_OK;
    Rollback();
    return TE_ERR_DEVICE;
}

// The default covers a closed store, a failed statement and a missing row alike. An aggregate such
// as MAX over no rows still returns one row, holding NULL, and that reads as 0 and not as the
// default.
int64_t CLobbyStore::Number(const char* sql, const std::vector<Value>& values, int64_t otherwise)
{
    if (!m_db) return otherwise;
    Statement statement(Prepared(sql), values);
    return statement.Step() == SQLITE_ROW ? statement.Int(0) : otherwise;
}

// With no players this gives 0 + 1, raised to 1001; with 1500 as the highest id it gives 1501. The
// id is not reserved until the caller inserts the row.
int64_t CLobbyStore::NextId()
{
    return std::max(Number("SELECT MAX(id) FROM players", {}, 0) + 1, kFirstPlayer);
}

// On the way in, a positive *id asks for that very id and anything else for the next free one, so
// the caller must set it. It is written only on success. An id already in use breaks the primary
// key and gives TE_ERR_ARGUMENT, the same as a taken name.
int CLobbyStore::AddAccount(const std::string& name, const std::string& salt,
                            const std::string& response, const std::string& email,
                            const std::string& token, int coins, int* id)
{
    if (name.empty() || response.empty()) return TE_ERR_ARGUMENT;
    const int64_t newId = *id > 0 ? *id : NextId();
    // This salt belongs to the stored verifier alone and is separate from the salt passed in.
    // CheckResponse reads it back to compute the same digest.
    const std::string verifierSalt = RandomText();
    // A name taken in another case is taken: no change, so TE_ERR_ARGUMENT.
    const int status =
        Change("INSERT INTO players(id, name, guest, salt, verifier_salt, verifier, email, token, "
               "coins, created) SELECT ?1, ?2, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9 WHERE NOT EXISTS("
               "SELECT 1 FROM players WHERE guest = 0 AND name = ?2 COLLATE NOCASE)",
               {newId, name, salt, verifierSalt, Verifier(verifierSalt, response), email,
                token.empty() ? "t" + RandomText() : token, int64_t(coins), Now()});
    if (status == TE_OK) *id = static_cast<int>(newId);
    return status;
}

// Name and token are both built from the id, so they must use the final number. *id is written
// only on success.
int CLobbyStore::AddGuest(int coins, int* id)
{
    // The id moves along with the name: if an account is called Guest1001, the guest becomes 1002
    // with the name Guest1002. Ids above NextId are unused, so counting up can't meet an existing
    // player.
    int64_t newId = NextId();
    // An account made before names were checked may be called as a guest would be.
    for (int tries = 0; tries < 100 && NameInUse("Guest" + std::to_string(newId)); ++tries) ++newId;
    const int status = Change(
        "INSERT INTO players(id, name, guest, token, coins, created) VALUES(?1, ?2, 1, ?3, ?4, ?5)",
        {newId, "Guest" + std::to_string(newId), "g" + std::to_string(newId), int64_t(coins),
         Now()});
    if (status == TE_OK) *id = static_cast<int>(newId);
    return status;
}

namespace {
// ReadPlayer reads these columns by position, so both must change together. The trailing space
// separates the WHERE that callers append.
const char* const kPlayerColumns =
    "SELECT id, name, guest, salt, email, token, coins FROM players ";

// Needs a row that Step has just delivered, and copies the values out before the statement is
// reset.
void ReadPlayer(Statement& row, CLobbyStore::Player* out)
{
    out->id = static_cast<int>(row.Int(0));
    out->name = row.Text(1);
    out->guest = row.Int(2) != 0;
    out->salt = row.Text(3);
    out->email = row.Text(4);
    out->token = row.Text(5);
    out->coins = static_cast<int>(row.Int(6));
}
} // namespace

// Matches the name in its exact case, unlike NameInUse, so a name can be in use and still not be
// found here. Guests are left out. *out is untouched unless the result is TE_OK.
int CLobbyStore::FindAccount(const std::string& name, Player* out)
{
    if (!m_db) return TE_ERR_NOTHING;
    Statement row(Prepared(std::string(kPlayerColumns) + "WHERE guest = 0 AND name = ?1"), {name});
    if (row.Step() != SQLITE_ROW) return TE_ERR_NOT_FOUND;
    ReadPlayer(row, out);
    return TE_OK;
}

// Finds guests as well as accounts, since they share one numbering.
int CLobbyStore::FindPlayer(int id, Player* out)
{
    if (!m_db) return TE_ERR_NOTHING;
    Statement row(Prepared(std::string(kPlayerColumns) + "WHERE id = ?1"), {int64_t(id)});
    if (row.Step() != SQLITE_ROW) return TE_ERR_NOT_FOUND;
    ReadPlayer(row, out);
    return TE_OK;
}

// NOCASE folds only the ASCII letters, so names that differ in the case of an accented letter
// count as different.
bool CLobbyStore::NameInUse(const std::string& name)
{
    return Number("SELECT COUNT(*) FROM players WHERE guest = 0 AND name = ?1 COLLATE NOCASE",
                  {name}, 0) > 0;
}

// Compares the exact text, without folding case as NameInUse does.
bool CLobbyStore::EmailInUse(const std::string& email)
{
    return Number("SELECT COUNT(*) FROM players WHERE guest = 0 AND email = ?1", {email}, 0) > 0;
}

// Computes the verifier again from the stored salt and the given response, then compares the
// digests. TE_ERR_NOT_FOUND means no such account; TE_ERR_ARGUMENT means a wrong or empty
// response, or a closed store.
int CLobbyStore::CheckResponse(const std::string& name, const std::string& response)
{
    if (!m_db || response.empty()) return TE_ERR_ARGUMENT;
    Statement row(
        Prepared("SELECT verifier_salt, verifier FROM players WHERE guest = 0 AND name = ?1"),
        {name});
    if (row.Step() != SQLITE_ROW) return TE_ERR_NOT_FOUND;
    return Verifier(row.Text(0), response) == row.Text(1) ? TE_OK : TE_ERR_ARGUMENT;
}

// An unknown player reads as 0 coins, the same as one who has none.
int CLobbyStore::Coins(int player)
{
    return static_cast<int>(
        Number("SELECT coins FROM players WHERE id = ?1", {int64_t(player)}, 0));
}

// A negative delta takes coins away. The check and the change are one statement: 30 coins and a
// delta of -50 would give -20, so no row matches and the answer is TE_ERR_ARGUMENT, as for an
// unknown player.
int CLobbyStore::AddCoins(int player, int delta)
{
    return Change("UPDATE players SET coins = coins + ?2 WHERE id = ?1 AND coins + ?2 >= 0",
                  {int64_t(player), int64_t(delta)});
}

// The follow row comes first and guards the count: a repeated follow or unfollow touches no row
// there, so the transaction ends before the counter step and the figure can't drift from the
// table.
int CLobbyStore::SetFollow(int follower, int target, bool on)
{
    const std::vector<Value> pair{int64_t(follower), int64_t(target)};
    const std::vector<Value> count{int64_t(target), int64_t(on ? 1 : -1)};
    // A new counter row starts at 1 for a follow and at 0 for an unfollow. An existing row adds ?2
    // itself, because excluded.followers would be 0 instead of -1 when leaving.
    const char* const counted = "INSERT INTO counters(player, followers) VALUES(?1, MAX(?2, 0)) "
                                "ON CONFLICT(player) DO UPDATE SET followers = followers + ?2";
    const int status =
        on ? Transaction({{"INSERT OR IGNORE INTO follows VALUES(?1, ?2)", pair}, {counted, count}})
           : Transaction({{"DELETE FROM follows WHERE follower = ?1 AND target = ?2", pair},
                          {counted, count}});
    // Following twice or leaving twice changes nothing and is no failure.
    return status == TE_ERR_DEVICE ? TE_ERR_DEVICE : TE_OK;
}

bool CLobbyStore::Follows(int follower, int target)
{
    return Number("SELECT COUNT(*) FROM follows WHERE follower = ?1 AND target = ?2",
                  {int64_t(follower), int64_t(target)}, 0) > 0;
}

// Reads the kept figure instead of counting follows, so it is right only as long as follows change
// through SetFollow.
int CLobbyStore::Followers(int target)
{
    return static_cast<int>(
        Number("SELECT followers FROM counters WHERE player = ?1", {int64_t(target)}, 0));
}

// A closed store and a player who follows no one both give an empty list.
std::vector<int> CLobbyStore::Following(int follower)
{
    std::vector<int> out;
    if (!m_db) return out;
    Statement row(Prepared("SELECT target FROM follows WHERE follower = ?1 ORDER BY target"),
                  {int64_t(follower)});
    while (row.Step() == SQLITE_ROW) out.push_back(static_cast<int>(row.Int(0)));
    return out;
}

// Works like SetFollow but without a counter, so one step is enough. Repeating a block or lifting
// one that isn't there is no failure.
int CLobbyStore::SetBlock(int player, int target, bool on)
{
    const int status = on ? Change("INSERT OR IGNORE INTO blocks VALUES(?1, ?2)",
                                   {int64_t(player), int64_t(target)})
                          : Change("DELETE FROM blocks WHERE player = ?1 AND target = ?2",
                                   {int64_t(player), int64_t(target)});
    return status == TE_ERR_DEVICE ? TE_ERR_DEVICE : TE_OK;
}

bool CLobbyStore::Blocks(int player, int target)
{
    return Number("SELECT COUNT(*) FROM blocks WHERE player = ?1 AND target = ?2",
                  {int64_t(player), int64_t(target)}, 0) > 0;
}

std::vector<int> CLobbyStore::Blocking(int player)
{
    std::vector<int> out;
    if (!m_db) return out;
    Statement row(Prepared("SELECT target FROM blocks WHERE player = ?1 ORDER BY target"),
                  {int64_t(player)});
    while (row.Step() == SQLITE_ROW) out.push_back(static_cast<int>(row.Int(0)));
    return out;
}

namespace {
// A price of 0 still touches the player's row, so a free item passes the rule that each step must
// change something.
const char* const kTakeCoins =
    "UPDATE players SET coins = coins - ?2 WHERE id = ?1 AND coins >= ?2";
// A count that would pass the largest one changes nothing.
const char* const kAddItem =
    "INSERT INTO items(player, item, amount) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(player, item) DO UPDATE SET amount = amount + excluded.amount "
    "WHERE amount + excluded.amount <= ?4";
// Only updates, so an item the player doesn't own matches no row and is refused, where kAddItem
// would create it.
const char* const kRefillItem =
    "UPDATE items SET amount = amount + ?3 WHERE player = ?1 AND item = ?2 AND amount + ?3 <= ?4";
} // namespace

// Negative values are refused first, since a negative price would add coins. If the item step is
// refused because the count would pass kMaxAmount, the rollback returns the coins already taken.
int CLobbyStore::BuyItem(int player, int itemId, int price, int amount)
{
    if (price < 0 || amount < 0) return TE_ERR_ARGUMENT;
    return Transaction(
        {{kTakeCoins, {int64_t(player), int64_t(price)}},
         {kAddItem, {int64_t(player), int64_t(itemId), int64_t(amount), int64_t(kMaxAmount)}}});
}

// Refused when the item isn't owned, the count would pass kMaxAmount or the coins don't suffice;
// in each case neither the amount nor the coins change.
int CLobbyStore::RefillItem(int player, int itemId, int price, int amount)
{
    if (price < 0 || amount < 0) return TE_ERR_ARGUMENT;
    return Transaction(
        {{kRefillItem, {int64_t(player), int64_t(itemId), int64_t(amount), int64_t(kMaxAmount)}},
         {kTakeCoins, {int64_t(player), int64_t(price)}}});
}

// Gives 0 both for an item that isn't owned and for one that is used up; Owns tells the two apart.
int CLobbyStore::Amount(int player, int itemId)
{
    return static_cast<int>(Number("SELECT amount FROM items WHERE player = ?1 AND item = ?2",
                                   {int64_t(player), int64_t(itemId)}, 0));
}

// Asks whether the row exists, so an item with an amount of 0 is still owned.
bool CLobbyStore::Owns(int player, int itemId)
{
    return Number("SELECT COUNT(*) FROM items WHERE player = ?1 AND item = ?2",
                  {int64_t(player), int64_t(itemId)}, 0) > 0;
}

// The receiver is looked up first because the items table has no foreign key and would take an
// item for an id nobody has. An unknown giver is caught later, when the coin step finds no row.
int CLobbyStore::GiveItem(int giver, int receiver, int itemId, int price, int amount)
{
    if (price < 0 || amount < 0 || giver == receiver) return TE_ERR_ARGUMENT;
    if (Number("SELECT COUNT(*) FROM players WHERE id = ?1", {int64_t(receiver)}, 0) == 0)
        return TE_ERR_NOT_FOUND;
    // The giver pays, the receiver gets the item, and the gift is noted, all or nothing;
    // GiftsReceived counts the rows of this last step.
    return Transaction(
        {{kTakeCoins, {int64_t(giver), int64_t(price)}},
         {kAddItem, {int64_t(receiver), int64_t(itemId), int64_t(amount), int64_t(kMaxAmount)}},
         {"INSERT INTO gifts(giver, receiver, item, amount, created) VALUES(?1, ?2, ?3, ?4, ?5)",
          {int64_t(giver), int64_t(receiver), int64_t(itemId), int64_t(amount), Now()}}});
}

// Setting the value it already has still touches the row and gives TE_OK. TE_ERR_ARGUMENT
// therefore means that the player doesn't own the item.
int CLobbyStore::SetItemEnabled(int player, int itemId, bool enabled)
{
    return Change("UPDATE items SET enabled = ?3 WHERE player = ?1 AND item = ?2",
                  {int64_t(player), int64_t(itemId), int64_t(enabled)});
}

std::vector<CLobbyStore::Item> CLobbyStore::Items(int player)
{
    std::vector<Item> out;
    if (!m_db) return out;
    Statement row(
        Prepared("SELECT item, amount, enabled FROM items WHERE player = ?1 ORDER BY item"),
        {int64_t(player)});
    while (row.Step() == SQLITE_ROW)
        out.push_back(
            {static_cast<int>(row.Int(0)), static_cast<int>(row.Int(1)), row.Int(2) != 0});
    return out;
}

// Counts gifts and not pieces: one gift of 5 counts as 1.
int CLobbyStore::GiftsReceived(int player)
{
    return static_cast<int>(
        Number("SELECT COUNT(*) FROM gifts WHERE receiver = ?1", {int64_t(player)}, 0));
}

// A result is unique by player and room. A second one is ignored by the first step, which then
// touches no row, so the counters stay as they are and KeepResult reads TE_ERR_ARGUMENT as a
// repeat. The comparisons in the counter step yield 1 or 0: an outcome of 1 adds (1, 0, 0) to
// wins, ties and losses, 0 adds (0, 1, 0) and -1 adds (0, 0, 1). A time of 0 in the result means
// now.
int CLobbyStore::AddResult(int player, const Result& r)
{
    // The result and the player's figures change together: a list page reads the figures.
    return Transaction(
        {{"INSERT OR IGNORE INTO results VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
          {int64_t(player), r.room, int64_t(r.opponent), r.opponentName, int64_t(r.outcome),
           int64_t(r.points), r.when ? r.when : Now()}},
         {"INSERT INTO counters(player, wins, ties, losses) VALUES(?1, ?2 = 1, ?2 = 0, ?2 = -1) "
          "ON CONFLICT(player) DO UPDATE SET wins = wins + excluded.wins, "
          "ties = ties + excluded.ties, losses = losses + excluded.losses",
          {int64_t(player), int64_t(r.outcome)}}});
}

// Newest first; the higher room goes first among results of the same second. SQLite takes a
// negative limit as no limit.
std::vector<CLobbyStore::Result> CLobbyStore::Results(int player, int limit)
{
    std::vector<Result> out;
    if (!m_db) return out;
    Statement row(Prepared("SELECT room, opponent, opponent_name, outcome, points, created FROM "
                           "results WHERE player = ?1 ORDER BY created DESC, room DESC LIMIT ?2"),
                  {int64_t(player), int64_t(limit)});
    while (row.Step() == SQLITE_ROW) {
        Result r;
        r.room = row.Int(0);
        r.opponent = static_cast<int>(row.Int(1));
        r.opponentName = row.Text(2);
        r.outcome = static_cast<int>(row.Int(3));
        r.points = static_cast<int>(row.Int(4));
        r.when = row.Int(5);
        out.push_back(r);
    }
    return out;
}

// Gives 0 when there are no results yet, because MAX is then NULL.
int64_t CLobbyStore::LastResultRoom() { return Number("SELECT MAX(room) FROM results", {}, 0); }

// Reads the kept counters, so the cost doesn't grow with the history. A player without a counters
// row gets the Record as it was constructed.
CLobbyStore::Record CLobbyStore::RecordOf(int player)
{
    Record record;
    if (!m_db) return record;
    Statement row(Prepared("SELECT wins, ties, losses, followers FROM counters WHERE player = ?1"),
                  {int64_t(player)});
    if (row.Step() != SQLITE_ROW) return record;
    record.wins = static_cast<int>(row.Int(0));
    record.ties = static_cast<int>(row.Int(1));
    record.losses = static_cast<int>(row.Int(2));
    record.followers = static_cast<int>(row.Int(3));
    return record;
}

// The first call creates the row, later ones add to it: 10 and then 5 points make 15.
int CLobbyStore::AddScore(int player, int mode, int points)
{
    return Change("INSERT INTO scores VALUES(?1, ?2, ?3) ON CONFLICT(player, mode) "
                  "DO UPDATE SET points = points + excluded.points",
                  {int64_t(player), int64_t(mode), int64_t(points)});
}

// The caller picks the answer for a missing row, so it can choose a value that no real score has.
int CLobbyStore::Score(int player, int mode, int otherwise)
{
    return static_cast<int>(Number("SELECT points FROM scores WHERE player = ?1 AND mode = ?2",
                                   {int64_t(player), int64_t(mode)}, otherwise));
}

// TE_OK comes only the first time; a key already held touches no row and gives TE_ERR_ARGUMENT.
// GrantAchievements relies on this when it checks the rules again after each result and logs only
// what is new.
int CLobbyStore::Grant(int player, const std::string& key)
{
    return Change("INSERT OR IGNORE INTO achievements VALUES(?1, ?2, ?3)",
                  {int64_t(player), key, Now()});
}

// In the order earned, with the key deciding among those granted in the same second, so the list
// keeps a steady order.
std::vector<std::string> CLobbyStore::Achievements(int player)
{
    std::vector<std::string> out;
    if (!m_db) return out;
    Statement row(Prepared("SELECT key FROM achievements WHERE player = ?1 ORDER BY created, key"),
                  {int64_t(player)});
    while (row.Step() == SQLITE_ROW) out.push_back(row.Text(0));
    return out;
}
