/*
 * Turns device rows into text lines and back. On export each row passes column by column through
 * literal(), formatDeviceBackupLine() joins the pieces, and the gathered lines go to the file. On
 * import parseDeviceBackupLine() walks each line with a LineReader, and the result is tested
 * against the open database before a prepared insert. Both directions share isBackupTable(), so
 * they agree on which tables count. The two manager methods at the end hold the file lock
 * throughout, so reopen() cannot swap the connection halfway.
 */
#include "store/CDeviceListBackup.h"

#include "api/CWriteLogThread.h"
#include "store/CDeviceInfoManager.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QTextStream>

namespace kessa {

namespace {

bool isBackupTable(const QString& name)
{
    return name.startsWith(QLatin1String("Devices"));
}

// The field's type picks the form, not the value's: text is quoted, bytes become E'hex', the rest
// goes bare. *ok is cleared when a text cannot stand on one line and is otherwise left alone, so
// the caller must start it as true.
QString literal(const QSqlField& field, const QVariant& value, bool* ok)
{
    const int type = field.metaType().id();
    if (type == QMetaType::QString) {
        // A null text is written as '' and comes back as an empty string; the null branch below
        // serves the other types.
        const QString text = value.isNull() ? QString() : value.toString();
        if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
            *ok = false;
            return QString();
        }
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    if (value.isNull())
        return QStringLiteral("null");
    if (type == QMetaType::QByteArray)
        return QStringLiteral("E'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    return value.toString();
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A small cursor over one line.
class LineReader
{
public:
    // Keeps a reference, so the text must outlive the reader.
    explicit LineReader(const QString& text) : m_s(text) {}

    void skipBlanks()
    {
        while (m_i < m_s.size() && (m_s[m_i] == QLatin1Char(' ') || m_s[m_i] == QLatin1Char('\t')))
            ++m_i;
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    bool word(const char* w)
    {
        const QLatin1String expected(w);
        if (m_s.mid(m_i, expected.size()).compare(expected, Qt::CaseInsensitive) != 0)
            return false;
        const int end = m_i + expected.size();
        if (end < m_s.size() && isIdentifierChar(m_s[end]))
            return false;
        m_i = end;
        return true;
    }
    QString identifier()
    {
        const int start = m_i;
        while (m_i < m_s.size() && isIdentifierChar(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    // One value literal up to (not including) the next "," or ")".
    bool value(QVariant* out)
    {
        skipBlanks();
        if (take(QLatin1Char('\''))) {
            QString text;
            for (;;) {
                if (atEnd())
                    return false;
                const QChar c = m_s[m_i++];
                if (c != QLatin1Char('\'')) {
                    text += c;
                    continue;
                }
                // The quote just read either starts a doubled pair, which stands for one quote, or
                // ends the text. In 'O''Neil' the pair yields O'Neil, and the last quote, with
                // none after it, leaves the loop.
                if (take(QLatin1Char('\'')))
                    text += QLatin1Char('\'');
                else
                    break;
            }
            *out = text;
            skipBlanks();
            return true;
        }
        if (peek() == QLatin1Char('E') && m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('\'')) {
            m_i += 2;
            QString digits;
            while (!atEnd() && ((peek() >= QLatin1Char('0') && peek() <= QLatin1Char('9'))
                                || (peek() >= QLatin1Char('a') && peek() <= QLatin1Char('f'))))
                digits += m_s[m_i++];
            // E'abc' has three digits, is padded to 0abc and gives the bytes 0a bc. An upper-case
            // digit ends the run and fails here; toHex() writes lower case.
            if (digits.isEmpty() || !take(QLatin1Char('\'')))
                return false;
            // Two digits a byte from the last digit backwards: an odd leading
            // digit is a byte of its own.
            if (digits.size() % 2)
                digits.prepend(QLatin1Char('0'));
            *out = QByteArray::fromHex(digits.toLatin1());
            skipBlanks();
            return true;
        }
        // Numbers are handed on as text, so 12 arrives as "12". A bare null gives an invalid
        // QVariant, which binds as NULL, while a quoted 'null' stays a text.
        const int start = m_i;
        while (!atEnd() && peek() != QLatin1Char(',') && peek() != QLatin1Char(')'))
            ++m_i;
        const QString bare = m_s.mid(start, m_i - start).trimmed();
        if (bare.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            *out = QVariant();
        else
            *out = bare;
        return true;
    }

private:
    const QString& m_s;
    int m_i = 0;
};

} // namespace

// Names and values keep the record's order, which is what pairs them on import. The three-argument
// arg() fills its places in one pass, so a %1 inside a text value stays as it is. *line is set
// only on success.
bool formatDeviceBackupLine(const QString& table, const QSqlRecord& row, QString* line)
{
    QStringList names;
    QStringList values;
    bool ok = true;
    for (int i = 0; i < row.count(); ++i) {
        names << row.fieldName(i);
        values << literal(row.field(i), row.value(i), &ok);
        if (!ok)
            return false;
    }
    *line = QStringLiteral("insert into %1(%2) values(%3);").arg(table, names.join(QLatin1Char(',')),
                                                                  values.join(QLatin1Char(',')));
    return true;
}

// Works on a local line and moves it to *out at the end, so a failed parse leaves *out untouched.
// The counts of columns and values are not compared here; the import does that.
bool parseDeviceBackupLine(const QString& text, DeviceBackupLine* out)
{
    LineReader r(text);
    r.skipBlanks();
    if (!r.word("insert"))
        return false;
    r.skipBlanks();
    if (!r.word("into"))
        return false;
    r.skipBlanks();
    DeviceBackupLine line;
    line.table = r.identifier();
    if (line.table.isEmpty())
        return false;
    r.skipBlanks();
    if (!r.take(QLatin1Char('(')))
        return false;
    do {
        r.skipBlanks();
        const QString column = r.identifier();
        if (column.isEmpty())
            return false;
        line.columns << column;
        r.skipBlanks();
    } while (r.take(QLatin1Char(',')));
    if (!r.take(QLatin1Char(')')))
        return false;
    r.skipBlanks();
    if (!r.word("values"))
        return false;
    r.skipBlanks();
    if (!r.take(QLatin1Char('(')))
        return false;
    do {
        QVariant value;
        if (!r.value(&value))
            return false;
        line.values.push_back(value);
    } while (r.take(QLatin1Char(',')));
    if (!r.take(QLatin1Char(')')))
        return false;
    // The semicolon is optional, but only blanks may follow it, so a second statement on the line
    // is refused.
    r.skipBlanks();
    r.take(QLatin1Char(';'));
    r.skipBlanks();
    if (!r.atEnd())
        return false;
    *out = std::move(line);
    return true;
}

int exportDeviceList(QSqlDatabase db, const QString& folder)
{
    QStringList lines;
    if (db.isValid() && db.isOpen()) {
        for (const QString& table : db.tables(QSql::Tables)) {
            if (!isBackupTable(table))
                continue;
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("SELECT * FROM %1")
                                .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName))))
                continue;
            while (query.next()) {
                const QSqlRecord row = query.record();
                QString line;
                if (formatDeviceBackupLine(table, row, &line))
                    lines << line;
                else
                    CWriteLogThread::Instance()->addLine(
                        QStringLiteral("device list export skipped row ID = %1 of %2: a text holds a line break")
                            .arg(row.value(0).toString(), table));
            }
        }
    }
    QFile file(folder + QLatin1Char('/') + QLatin1String(kDeviceBackupFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return -1;
    QTextStream out(&file);
    for (const QString& line : lines)
        out << line << '\n';
    out.flush();
    file.close();
    return 0;
}

// There is no transaction around the loop: rows added before a refused line stay.
int importDeviceList(QSqlDatabase db, const QString& folder)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(kDeviceBackupFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const bool usable = db.isValid() && db.isOpen();
    const QStringList tables = usable ? db.tables(QSql::Tables) : QStringList();
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString text = in.readLine();
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        DeviceBackupLine line;
        if (!usable || !parseDeviceBackupLine(text, &line))
            continue;
        // contains() compares case, so the table must be spelled as in the schema. The counts must
        // agree because values are bound by position: three columns with two values would leave a
        // mark unbound.
        if (!isBackupTable(line.table) || !tables.contains(line.table)
            || int(line.values.size()) != line.columns.size())
            continue;
        // Names in the statement come from the schema, never from the file.
        const QSqlRecord schema = db.record(line.table);
        QStringList columns;
        bool known = true;
        for (const QString& name : line.columns) {
            // indexOf() ignores case, so "id" in a line finds a column "ID" and the statement
            // carries the schema's spelling. One unknown column drops the whole line.
            const int index = schema.indexOf(name);
            if (index < 0) {
                known = false;
                break;
            }
            columns << db.driver()->escapeIdentifier(schema.fieldName(index), QSqlDriver::FieldName);
        }
        if (!known)
            continue;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(db.driver()->escapeIdentifier(line.table, QSqlDriver::TableName),
                                columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant& value : line.values)
            insert.addBindValue(value);
        insert.exec();  // a row whose ID exists is refused; the line is dropped
    }
    return 0;
}

// The lock spans the query and the file write, so reopen() and detach() wait until the connection
// is no longer in use.
int CDeviceInfoManager::exportDevices(const QString& folder)
{
    QMutexLocker file(&fileLock());
    return exportDeviceList(connection(), folder);
}

// The rows go into the database alone; m_devices and m_groups are not filled here, so a caller
// that wants them cached has to load them.
int CDeviceInfoManager::importDevices(const QString& folder)
{
    QMutexLocker file(&fileLock());
    return importDeviceList(connection(), folder);
}

} // namespace kessa
