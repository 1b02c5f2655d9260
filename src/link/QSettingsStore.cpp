#include "link/QSettingsStore.h"

#include "model/Disk.h"
#include "model/VbError.h"

#include <QStandardPaths>

#include <algorithm>
#include <cctype>

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// ---- The INI text, as QSettings writes and reads it ----

bool plainKeyLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

QByteArray escapedKey(const QString& key)
{
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        if (c == u'/')
            out += '\\';
        else if (plainKeyLetter(c))
            out += char(c);
        else if (c < 256)
            out += '%' + QByteArray::number(uint(c), 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

QString unescapedKey(const QByteArray& key)
{
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '\\') {
            out += QLatin1Char('/');
        } else if (c == '%' && i + 5 < key.size() + 0 && key[i + 1] == 'U') {
            bool ok = false;
            const uint code = key.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
            } else {
                out += QLatin1Char(c);
            }
        } else if (c == '%' && i + 2 < key.size()) {
            bool ok = false;
            const uint code = key.mid(i + 1, 2).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                i += 2;
            } else {
                out += QLatin1Char(c);
            }
        } else {
            out += QChar::fromLatin1(c);
        }
    }
    return out;
}

QByteArray escapedValue(const QString& text)
{
    QString value = text;
    if (value.startsWith(QLatin1Char('@')))
        value.prepend(QLatin1Char('@'));
    QByteArray out;
    bool quotes = false;
    bool escapeNextIfHex = false;
    for (const QChar qc : std::as_const(value)) {
        const char16_t c = qc.unicode();
        if (c == u';' || c == u',' || c == u'=')
            quotes = true;
        if (escapeNextIfHex && std::isxdigit(c < 128 ? int(c) : 0)) {
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case u'\0': out += "\\0"; escapeNextIfHex = true; break;
        case u'\a': out += "\\a"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\v': out += "\\v"; break;
        case u'"':
        case u'\\': out += '\\'; out += char(c); break;
        default:
            if (c <= 0x1F) {
                out += "\\x" + QByteArray::number(uint(c), 16);
                escapeNextIfHex = true;
            } else {
                out += QString(qc).toUtf8();
            }
        }
    }
    if (quotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

// A value's text: quoted parts as they stand, escapes undone, and a value
// edited by hand into a list (commas outside quotes) read as its items
// joined by commas.
QString unescapedValue(const QByteArray& raw)
{
    QStringList items;
    QByteArray current;
    bool quoted = false;
    bool wasQuoted = false;
    auto endItem = [&] {
        QString item = QString::fromUtf8(current);
        items.append(wasQuoted ? item : item.trimmed());
        current.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            wasQuoted = true;
            continue;
        }
        if (c == ',' && !quoted) {
            endItem();
            continue;
        }
        if (c != '\\' || i + 1 >= raw.size()) {
            current += c;
            continue;
        }
        const char e = raw[++i];
        switch (e) {
        case 'a': current += '\a'; break;
        case 'b': current += '\b'; break;
        case 'f': current += '\f'; break;
        case 'n': current += '\n'; break;
        case 'r': current += '\r'; break;
        case 't': current += '\t'; break;
        case 'v': current += '\v'; break;
        case 'x': {
            qsizetype end = i + 1;
            while (end < raw.size() && std::isxdigit(uchar(raw[end])))
                ++end;
            current += QString(QChar(char16_t(raw.mid(i + 1, end - i - 1).toUInt(nullptr, 16)))).toUtf8();
            i = end - 1;
            break;
        }
        case '0': current += '\0'; break;
        default: current += e;
        }
    }
    endItem();
    QString value = items.join(QLatin1Char(','));
    if (value.startsWith(QLatin1String("@@")))
        value.remove(0, 1);
    else if (value.startsWith(QLatin1String("@ByteArray(")) && value.endsWith(QLatin1Char(')')))
        value = value.mid(11, value.size() - 12);
    return value;
}

}  // namespace

QList<QSettingsStore::Entry> QSettingsStore::ParseIni(const QByteArray& text)
{
    QList<Entry> entries;
    QString section = QStringLiteral("General");
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            section = unescapedKey(line.mid(1, end < 0 ? -1 : end - 1).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString key = unescapedKey(line.left(equals).trimmed());
        const QString value = unescapedValue(line.mid(equals + 1).trimmed());
        bool replaced = false;
        for (Entry& e : entries) {
            if (sameName(e.section, section) && sameName(e.key, key)) {
                e.value = value;
                replaced = true;
            }
        }
        if (!replaced)
            entries.append({section, key, value});
    }
    return entries;
}

QByteArray QSettingsStore::WriteIni(const QList<Entry>& entries)
{
    QByteArray out;
    QStringList sections;
    for (const Entry& e : entries)
        if (!std::any_of(sections.cbegin(), sections.cend(), [&](const QString& s) { return sameName(s, e.section); }))
            sections.append(e.section);
    for (const QString& section : std::as_const(sections)) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + escapedKey(section) + "]\n";
        for (const Entry& e : entries)
            if (sameName(e.section, section))
                out += escapedKey(e.key) + '=' + escapedValue(e.value) + '\n';
    }
    return out;
}

QSettingsStore::QSettingsStore(const QString& filePath, Teller teller)
    : mPath(filePath), mTeller(std::move(teller))
{
    QByteArray bytes;
    QString writeTo;
    readFile(mEntries, bytes, writeTo);
}

QSettingsStore::~QSettingsStore() = default;

QString QSettingsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Quillomat/Quillomat.conf");
}

bool QSettingsStore::readFile(QList<Entry>& into, QByteArray& bytes, QString& writeTo)
{
    QString why;
    bytes = disk::ReadUserFile(mPath, FileKind::Settings, why, writeTo);
    if (!why.isEmpty()) {
        keepInMemory(why);
        return false;
    }
    into = ParseIni(bytes);
    return true;
}

void QSettingsStore::keepInMemory(const QString& why)
{
    if (mInMemory)
        return;
    // What was read or saved so far stays; nothing goes to the file again.
    mInMemory = true;
    mRefusal = QStringLiteral("The settings file %1 can't be used: %2. The program goes on with %3, and changes "
                              "to them are not saved.")
                   .arg(mPath, why, mEntries.isEmpty() ? QStringLiteral("the default settings")
                                                       : QStringLiteral("the settings it has read"));
    if (mTeller)
        mTeller(mRefusal);
}

QString QSettingsStore::GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    for (const Entry& e : std::as_const(mEntries))
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    return defaultValue;
}

namespace {

void setIn(QList<QSettingsStore::Entry>& entries, const QString& section, const QString& key, const QString& value)
{
    for (QSettingsStore::Entry& e : entries) {
        if (sameName(e.section, section) && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    // A new key goes into the section's stored spelling, where it has one.
    QString stored = section;
    for (const QSettingsStore::Entry& e : std::as_const(entries))
        if (sameName(e.section, section))
            stored = e.section;
    entries.append({stored, key, value});
}

}  // namespace

void QSettingsStore::SaveSetting(const QString& section, const QString& key, const QString& value)
{
    setIn(mEntries, section, key, value);
    if (mInMemory)
        return;
    // The file is read again and this one setting put into it, so that what
    // another copy saved meanwhile stays; a copy that saves between the
    // reading and the writing has its save read in, and this one written
    // again.
    try {
        for (int round = 0; round < 8; ++round) {
            QList<Entry> onDisk;
            QByteArray bytes;
            QString writeTo;
            if (!readFile(onDisk, bytes, writeTo))
                return;
            setIn(onDisk, section, key, value);
            disk::MakeFolders(writeTo.section(QLatin1Char('/'), 0, -2));
            disk::Content found;
            const disk::Content expected = bytes.isEmpty() && disk::EntryAt(writeTo) == disk::Entry::None
                                              ? disk::Content{}
                                              : disk::ContentOf(bytes);
            if (disk::ReplaceFileIf(writeTo, WriteIni(onDisk), expected, found) != disk::Replaced::Changed) {
                mEntries = onDisk;
                return;
            }
        }
    } catch (const VbError& e) {
        keepInMemory(e.description());
    }
}
