#include "cli/cli_account.h"
#include <langinfo.h>
#include <climits>
#include <cstring>
#include <ctime>
#include <cwchar>
#include "platform/cp437.h"
#include "platform/files.h"

namespace {
bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// What a character set without umlauts shows instead.
const char* StandIn(char32_t cp) {
    switch (cp) {
    case U'ä': return "ae";
    case U'ö': return "oe";
    case U'ü': return "ue";
    case U'Ä': return "Ae";
    case U'Ö': return "Oe";
    case U'Ü': return "Ue";
    case U'ß': return "ss";
    default: return "?";
    }
}

bool EndsWithKon(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return ext == ".KON";
}
}  // namespace

std::string NameFromArgument(const std::string& argument) {
    std::string name;
    if (LocaleIsUtf8()) {
        name = FileNameFromUtf8(argument);
    } else {
        std::mbstate_t state{};
        const char* p = argument.data();
        size_t left = argument.size();
        while (left > 0) {
            wchar_t wc = 0;
            size_t n = std::mbrtowc(&wc, p, left, &state);
            if (n == 0 || n > left) {
                name += '?';
                n = 1;
                state = {};
            } else {
                int c = UnicodeToCp437(static_cast<char32_t>(wc));
                name += static_cast<char>(c < 0 ? '?' : c);
            }
            p += n;
            left -= n;
        }
    }
    return name;
}

std::string AccountFileFromArgument(const std::string& argument) {
    std::string name = NameFromArgument(argument);
    return EndsWithKon(name) ? name : name + ".kon";
}

std::string IoMessage(const std::string& file, int code) {
    const char* what;
    switch (code) {
    case 2: what = "Datei nicht gefunden"; break;
    case 3: what = "Pfad nicht gefunden"; break;
    case 5: what = "Zugriff verweigert"; break;
    case 32: what = "wird gerade von einem anderen Programm bearbeitet"; break;
    case 100: what = "Lesefehler"; break;
    case 101: what = "Schreibfehler (Platte voll?)"; break;
    case 150: what = "schreibgesch\x81tzt"; break;
    default: what = "Ein-/Ausgabefehler"; break;
    }
    return file + ": " + what + " (" + std::to_string(code) + ")";
}

int ReadCliAccount(const std::string& argument, CliAccount& account, std::string& message) {
    account = CliAccount{};
    account.File = ResolveName(AccountFileFromArgument(argument));
    size_t slash = account.File.find_last_of('/');
    std::string base = slash == std::string::npos ? account.File : account.File.substr(slash + 1);
    account.Name = base.substr(0, base.size() - 4);
    if (IsDirectory(account.File)) {
        message = account.File + ": ist ein Verzeichnis, kein Konto";
        return 5;
    }
    if (IoStatus st = ReadWholeFile(account.File, account.Bytes); !st) {
        message = IoMessage(account.File, st.code);
        return st.code;
    }
    size_t whole = account.Bytes.size() / BookingRecordSize;
    account.TrailingBytes = account.Bytes.size() % BookingRecordSize;
    account.Records.reserve(whole);
    for (size_t i = 0; i < whole; ++i) account.Records.push_back(DecodeBooking(&account.Bytes[i * BookingRecordSize]));
    return 0;
}

std::string Amount(Real48 value) { return FormatFixed(value, 1, 2); }

std::string AmountComma(Real48 value) {
    std::string s = Amount(value);
    if (size_t dot = s.find('.'); dot != std::string::npos) s[dot] = ',';
    return s;
}

bool BookingDate(const std::string& datum, int currentYear, int& day, int& month, int& year) {
    if (datum.size() != 6) return false;
    for (char c : datum)
        if (c < '0' || c > '9') return false;
    day = (datum[0] - '0') * 10 + (datum[1] - '0');
    month = (datum[2] - '0') * 10 + (datum[3] - '0');
    year = ExpandTwoDigitYear((datum[4] - '0') * 10 + (datum[5] - '0'), currentYear);
    if (month < 1 || month > 12 || day < 1) return false;
    int length = MonthLengths[month - 1] + (month == 2 && IsLeapYear(static_cast<uint16_t>(year)) ? 1 : 0);
    return day <= length;
}

std::string LocaleText(const std::string& cp437) {
    if (LocaleIsUtf8()) return Cp437ToUtf8(cp437);
    std::string out;
    for (unsigned char c : cp437) {
        char32_t cp = Cp437ToUnicode(c);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp), &state);
        if (n == static_cast<size_t>(-1))
            out += StandIn(cp);
        else
            out.append(buf, n);
    }
    return out;
}

std::string Utf8Text(const std::string& cp437) { return Cp437ToUtf8(cp437); }

PackedDate SystemToday() {
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    return PackDate(static_cast<uint32_t>(tm.tm_year + 1900), static_cast<uint32_t>(tm.tm_mon + 1),
                    static_cast<uint32_t>(tm.tm_mday));
}
