/*
 * Keeps settings in an INI text file and edits it by line, so lines that a change does not concern
 * stay as they were. A Document holds the lines and the entries parsed from them; reads go through
 * find() and parseValue(), writes through set(). setValue() changes the document in memory and
 * notes the change in m_pending; sync() hands that list to commit(), which applies it to a fresh
 * read of the file under a lock. valueToText() and parseValue() are a pair, as are escapeKey() and
 * unescapeKey(): a change to one needs its match in the other.
 */
#include "store/CIniStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kessa {

// ------------------------------------------------------------ text forms

namespace {

bool isHexDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// One string as Qt's INI writer writes it: escapes for quotes, backslashes
// and control characters, the whole text quoted when a separator or an
// outer blank would otherwise be lost.
QString escapeString(const QString& s)
{
    bool quote = !s.isEmpty() && (s.front() == QLatin1Char(' ') || s.back() == QLatin1Char(' '));
    QString out;
    out.reserve(s.size() + 2);
    bool afterHexEscape = false;
    for (QChar c : s) {
        const ushort u = c.unicode();
        const bool wasHex = afterHexEscape;
        afterHexEscape = false;
        switch (u) {
        case '"': out += QLatin1String("\\\""); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\a': out += QLatin1String("\\a"); continue;
        case '\b': out += QLatin1String("\\b"); continue;
        case '\f': out += QLatin1String("\\f"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        case '\v': out += QLatin1String("\\v"); continue;
        // Left bare, a semicolon would end the text in parseValue() and a comma would split it.
        case ';': case ',': case '=':
            quote = true;
            break;
        default:
            break;
        }
        // A hex digit right after a hex escape would join it: escape it too.
        if (u < 0x20 || (wasHex && isHexDigit(c))) {
            // U+0001 followed by "a" becomes \x1\x61; with a plain a it would be read back as
            // \x1a. The flag stays set, so a hex digit after that one is escaped as well.
            out += QLatin1String("\\x") + QString::number(u, 16);
            afterHexEscape = true;
            continue;
        }
        out += c;
    }
    if (quote)
        return QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

// A leading @ marks special forms such as @Invalid(), so a text that starts with one gets a
// second: "@home" is stored as "@@home", and parseValue() takes one off again.
QString atEscaped(const QString& s)
{
    return s.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + s : s;
}

// A blank becomes %20, U+0416 becomes %U0416, and a slash, which joins sub-groups, becomes a
// backslash. An equals sign becomes %3D, so the first bare one on a line written here is the
// separator that parse() splits at.
QString escapeKey(const QString& key)
{
    QString out;
    for (QChar c : key) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
            || u == '.') {
            out += c;
        } else if (u == '/') {
            out += QLatin1Char('\\');
        } else if (u <= 0xFF) {
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            out += QLatin1String("%U") + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0'));
        }
    }
    return out;
}

// Reverses escapeKey(). A percent sign without the hex digits it needs is kept as plain text, so a
// hand-written key such as "50%" survives.
QString unescapeKey(const QString& text)
{
    QString out;
    auto hexRun = [&](int from, int count, ushort* code) {
        if (from + count > text.size())
            return false;
        bool ok = false;
        *code = text.mid(from, count).toUShort(&ok, 16);
        return ok;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        ushort code = 0;
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
        } else if (c == QLatin1Char('%') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('U')
                   && hexRun(i + 2, 4, &code)) {
            out += QChar(code);
            i += 5;
        } else if (c == QLatin1Char('%') && hexRun(i + 1, 2, &code)) {
            out += QChar(code);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QVariant parseValue(const QString& raw);

} // namespace

namespace {

// The value part of a line: quoted runs, backslash escapes, unquoted commas
// split a list, an unquoted ';' starts a comment; blanks around the
// unquoted text go.
QVariant parseValue(const QString& raw)
{
    QStringList parts;
    QString current;
    // Unquoted blanks are held back until more text shows that they lie inside the value. In a  b
    // ; note the two between a and b are put back, and the two before the semicolon are dropped.
    QString pendingBlanks;
    bool inQuotes = false;
    bool sawComma = false;
    bool lastWasQuote = false;
    auto finish = [&]() {
        parts.append(current);
        current.clear();
        pendingBlanks.clear();
        lastWasQuote = false;
    };
    auto append = [&](const QString& text) {
        if (!pendingBlanks.isEmpty() && !current.isEmpty() && !lastWasQuote)
            current += pendingBlanks;
        pendingBlanks.clear();
        current += text;
        lastWasQuote = false;
    };
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('"')) {
            if (!inQuotes && !pendingBlanks.isEmpty() && !current.isEmpty() && !lastWasQuote)
                current += pendingBlanks;
            pendingBlanks.clear();
            inQuotes = !inQuotes;
            // Blanks after a closing quote are not kept, so "a" b reads as ab, while a "b" keeps
            // its blank and reads as a b.
            lastWasQuote = !inQuotes;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            const QChar e = raw.at(++i);
            QString text;
            switch (e.unicode()) {
            case 'a': text = QChar('\a'); break;
            case 'b': text = QChar('\b'); break;
            case 'f': text = QChar('\f'); break;
            case 'n': text = QChar('\n'); break;
            case 'r': text = QChar('\r'); break;
            case 't': text = QChar('\t'); break;
            case 'v': text = QChar('\v'); break;
            case 'x': {
                uint code = 0;
                int digits = 0;
                while (i + 1 < raw.size() && isHexDigit(raw.at(i + 1)) && digits < 4) {
                    code = code * 16 + uint(QString(raw.at(i + 1)).toUInt(nullptr, 16));
                    ++i;
                    ++digits;
                }
                text = QChar(char16_t(code));
                break;
            }
            default:
                // Up to three octal digits: \101 gives 1, then 8, then 65, the letter A.
                if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                    uint code = uint(e.unicode() - '0');
                    int digits = 1;
                    while (i + 1 < raw.size() && raw.at(i + 1) >= QLatin1Char('0') && raw.at(i + 1) <= QLatin1Char('7')
                           && digits < 3) {
                        code = code * 8 + uint(raw.at(++i).unicode() - '0');
                        ++digits;
                    }
                    text = QChar(char16_t(code));
                } else {
                    text = e;
                }
            }
            if (inQuotes) {
                current += text;
            } else {
                append(text);
            }
            continue;
        }
        if (inQuotes) {
            current += c;
            continue;
        }
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char(',')) {
            sawComma = true;
            finish();
            continue;
        }
        if (isBlank(c)) {
            pendingBlanks += c;
            continue;
        }
        append(QString(c));
    }
    // The last part has no comma behind it. The text a, therefore gives two parts, the second
    // empty, and an empty text gives one empty part.
    finish();
    if (sawComma) {
        for (QString& part : parts)
            if (part.startsWith(QLatin1String("@@")))
                part.remove(0, 1);
        return parts;
    }
    QString s = parts.value(0);
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.startsWith(QLatin1String("@@")))
            return s.mid(1);
        if (s == QLatin1String("@Invalid()"))
            return QVariant();
        // The prefix takes 11 characters and the bracket one more: "@ByteArray(abc)" has 15, so
        // mid(11, 3) gives abc. Latin-1 maps each byte to one character, so bytes above 127 come
        // back unchanged too.
        if (s.startsWith(QLatin1String("@ByteArray(")) && s.endsWith(QLatin1Char(')')))
            return s.mid(11, s.size() - 12).toLatin1();
    }
    return s;
}

} // namespace

// Numbers and booleans are written bare and come back from textToValue() as strings, left to the
// caller to convert. A list of one item has no separating comma and so reads back as a string too;
// an empty list becomes @Invalid() and reads as no value.
QString CIniStore::valueToText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        if (list.isEmpty())
            return QStringLiteral("@Invalid()");
        QStringList parts;
        for (const QString& item : list)
            parts.append(escapeString(atEscaped(item)));
        return parts.join(QLatin1String(", "));
    }
    case QMetaType::QByteArray:
        return escapeString(QLatin1String("@ByteArray(") + QString::fromLatin1(value.toByteArray())
                            + QLatin1Char(')'));
    default:
        return escapeString(atEscaped(value.toString()));
    }
}

QVariant CIniStore::textToValue(const QString& text)
{
    return parseValue(text);
}

// ------------------------------------------------------------- document

// The file as its lines, so that a write touches only the lines of the keys
// it names. Parsed entries point back into the lines.
struct CIniStore::Document
{
    // first and last are indexes into lines, so an entry holds good only until lines changes;
    // parse() then builds the entries anew.
    struct Entry
    {
        QString group;  // unescaped
        QString key;    // unescaped, sub-groups joined by '/'
        int section = 0;
        int first = 0;  // first line
        int last = 0;   // last line (a value continued with '\')
        QString raw;    // the value's text, parsed when it is read
    };
    struct Section
    {
        QString name;   // unescaped; "General" for keys above any header
        int header = -1;
        // New keys are inserted here, above any blank or comment lines that close the section.
        int end = 0;    // line after the section's last entry
    };

    QStringList lines;
    QList<Section> sections;
    QList<Entry> entries;

    void setText(QString text)
    {
        // A file saved by a Windows editor may start with a byte-order mark.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // A final newline leaves an empty last piece, which is dropped because text() puts a
        // newline after every line. A file without one gains it at the next write.
        lines = text.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        parse();
    }

    QString text() const
    {
        QString out;
        for (const QString& line : lines) {
            out += line;
            out += QLatin1Char('\n');
        }
        return out;
    }

    void parse()
    {
        sections.clear();
        entries.clear();
        // Index 0 stands for the lines above the first header, so sections is never empty and
        // back() below is valid.
        sections.append(Section{QStringLiteral("General"), -1, 0});
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines.at(i);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
                continue;
            if (trimmed.startsWith(QLatin1Char('['))) {
                int close = trimmed.indexOf(QLatin1Char(']'));
                if (close < 0)
                    close = trimmed.size();
                sections.append(Section{unescapeKey(trimmed.mid(1, close - 1).trimmed()), i, i + 1});
                continue;
            }
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            Entry entry;
            entry.section = sections.size() - 1;
            entry.group = sections.back().name;
            entry.key = unescapeKey(line.left(eq).trimmed());
            entry.first = i;
            QString raw = line.mid(eq + 1);
            // A trailing backslash (an odd run of them) continues the value.
            while (i + 1 < lines.size()) {
                int run = 0;
                for (int k = raw.size() - 1; k >= 0 && raw.at(k) == QLatin1Char('\\'); --k)
                    ++run;
                if (run % 2 == 0)
                    break;
                raw.chop(1);
                QString next = lines.at(++i);
                if (next.endsWith(QLatin1Char('\r')))
                    next.chop(1);
                raw += next;
            }
            entry.last = i;
            entry.raw = raw;
            // Tested after the loop above, so the continuation lines of an entry without a key are
            // passed over too and not taken for entries.
            if (entry.key.isEmpty())
                continue;
            entries.append(entry);
            sections.back().end = i + 1;
        }
    }

    // Splits at the first slash alone: "net/wifi/ssid" is key "wifi/ssid" in group "net".
    static void splitKey(const QString& full, QString* group, QString* key)
    {
        const int slash = full.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            *group = QStringLiteral("General");
            *key = full;
        } else {
            *group = full.left(slash);
            *key = full.mid(slash + 1);
        }
    }

    static bool same(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    // The first match wins, whatever the case of its letters. The pointer leads into entries and
    // is void after the next parse().
    const Entry* find(const QString& full) const
    {
        QString group, key;
        splitKey(full, &group, &key);
        for (const Entry& e : entries)
            if (same(e.group, group) && same(e.key, key))
                return &e;
        return nullptr;
    }

    void set(const QString& full, const QVariant& value)
    {
        QString group, key;
        splitKey(full, &group, &key);
        const QString valueText = CIniStore::valueToText(value);
        int found = -1;
        for (int n = 0; n < entries.size(); ++n)
            if (same(entries[n].group, group) && same(entries[n].key, key)) {
                found = n;
                break;
            }
        if (found >= 0) {
            const Entry e = entries[found];
            // The key keeps its spelling as the file has it.
            const QString keyText = lines.at(e.first).left(lines.at(e.first).indexOf(QLatin1Char('='))).trimmed();
            // Later copies under another spelling would shadow nothing but
            // confuse other readers: they go.
            for (int n = entries.size() - 1; n > found; --n)
                if (same(entries[n].group, group) && same(entries[n].key, key))
                    removeLines(entries[n].first, entries[n].last - entries[n].first + 1);
            // The later copies went first, from the bottom up, so e.first still names the right
            // line. A value spread over several lines shrinks to one, and a comment behind the old
            // value goes with it.
            removeLines(e.first, e.last - e.first + 1);
            lines.insert(e.first, keyText + QLatin1Char('=') + valueText);
            parse();
            return;
        }
        const QString line = escapeKey(key) + QLatin1Char('=') + valueText;
        for (const Section& s : sections) {
            // Keys above the first header form [General] only when there are any.
            if (!same(s.name, group) || (s.header < 0 && s.end == 0))
                continue;
            lines.insert(s.end, line);
            parse();
            return;
        }
        // No section matched, so a new one goes to the end, set off by a blank line unless the
        // file is empty or already ends in one.
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + escapeKey(group) + QLatin1Char(']'));
        lines.append(line);
        parse();
    }

    void removeLines(int first, int count)
    {
        for (int k = 0; k < count; ++k)
            lines.removeAt(first);
    }
};

// ------------------------------------------------------------- file access

namespace {

QString readFileText(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped; an
// interrupted call is repeated.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Lock (a side file, since the settings file itself is replaced), re-read,
// change, write a temporary file and rename it over the old one.
bool commit(const QString& path, const QList<std::pair<QString, QVariant>>& values)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    const QByteArray lockName = QFile::encodeName(path + QStringLiteral(".lock"));
    // The side file stays on disk; the lock itself lasts until lockFd is closed, after the rename.
    // With O_CLOEXEC a program started meanwhile does not inherit the descriptor, which would keep
    // the lock held.
    const int lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd);
            return false;
        }
    }
    // Read under the lock, so a change that another process saved through commit() since this one
    // loaded the file is kept.
    CIniStore::Document doc;
    doc.setText(readFileText(path));
    for (const auto& change : values)
        doc.set(change.first, change.second);
    const QByteArray tmpName = QFile::encodeName(path + QStringLiteral(".tmp"));
    bool ok = false;
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // The mode given to open() applies only to a new file, so fchmod() covers a leftover one.
        // The data must reach the disk before the rename, or a crash could leave the real name on
        // an incomplete file.
        ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, doc.text().toUtf8()) && ::fdatasync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (ok)
            ok = ::rename(tmpName.constData(), QFile::encodeName(path).constData()) == 0;
        // Until the rename succeeds the old file is unchanged, so removing the temporary one is
        // all the clean-up needed.
        if (!ok)
            ::unlink(tmpName.constData());
    }
    ::close(lockFd);
    return ok;
}

} // namespace

// Looks for a settings file whose name differs in case and renames it to the expected spelling;
// when the rename fails, the file is used under its old name. An empty folder gives an empty path,
// which reads as an empty file and which commit() refuses.
QString CIniStore::filePath(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + QLatin1String(kFileName);
    static std::mutex adoptLock;
    std::lock_guard<std::mutex> locker(adoptLock);
    if (QFileInfo::exists(path))
        return path;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(QLatin1String(kFileName), Qt::CaseInsensitive) != 0)
            continue;
        const QString other = dir.filePath(entry);
        if (QFile::rename(other, path))
            return path;
        return other;
    }
    return path;
}

CIniStore::CIniStore(const QString& path) : m_path(path), m_doc(std::make_unique<Document>())
{
    m_doc->setText(readFileText(m_path));
}

// Saves what setValue() left pending. The outcome is lost here, so a caller that needs it must
// call sync() first.
CIniStore::~CIniStore()
{
    if (!m_pending.isEmpty())
        sync();
}

// An entry stored as @Invalid() gives the fallback like a missing one, although contains() is true
// for it.
QVariant CIniStore::value(const QString& key, const QVariant& fallback) const
{
    const Document::Entry* e = m_doc->find(key);
    if (!e)
        return fallback;
    const QVariant v = parseValue(e->raw);
    return v.isValid() ? v : fallback;
}

bool CIniStore::contains(const QString& key) const
{
    return m_doc->find(key) != nullptr;
}

QStringList CIniStore::allKeys() const
{
    QStringList keys;
    for (const Document::Entry& e : m_doc->entries)
        keys.append(Document::same(e.group, QStringLiteral("General")) ? e.key : e.group + QLatin1Char('/') + e.key);
    return keys;
}

// The document changes at once, so value() sees the new value, while the file waits for sync().
// m_pending holds a key once, with its last value.
void CIniStore::setValue(const QString& key, const QVariant& value)
{
    m_doc->set(key, value);
    for (auto& change : m_pending)
        if (Document::same(change.first, key)) {
            change.second = value;
            return;
        }
    m_pending.append({key, value});
}

bool CIniStore::sync()
{
    if (m_pending.isEmpty())
        return true;
    const bool ok = commit(m_path, m_pending);
    // Cleared before reload(), which would otherwise lay the changes over the file's text again.
    // After a failed commit they are gone as well, and the document shows what is on disk.
    m_pending.clear();
    reload();
    return ok;
}

// Picks up what others wrote and puts the unsaved changes back on top, so they win over the file.
void CIniStore::reload()
{
    m_doc->setText(readFileText(m_path));
    for (const auto& change : m_pending)
        m_doc->set(change.first, change.second);
}

// Saves without a store object; an existing one on the same path sees the result after its next
// reload().
bool CIniStore::write(const QString& path, const QList<std::pair<QString, QVariant>>& values)
{
    return commit(path, values);
}

} // namespace kessa
