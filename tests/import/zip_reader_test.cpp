/*
 * Builds ZIP archives in memory, field by field, and checks what ReadStatements and ReadZip make
 * of them. ZipOf can also write a wrong size or flags for a member, so good and bad archives come
 * from one builder. The good archive mixes statement formats with files to pass over; a refused
 * one must leave the result empty.
 */
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include <vector>
#include "import/statement.h"
#include "import/zip_reader.h"
#include "platform/cp437.h"

namespace {
// The defaults describe an honest, deflated member, so a test gives only what it changes, as in
// {"a.xml", Camt, true, -1, 1}, where flag bit 0 says encrypted.
struct Member {
    std::string Name, Bytes;
    bool Deflate = true;
    int64_t DeclaredSize = -1;             // the unpacked size the archive claims, -1: the true one
    uint16_t Flags = 0;
};

// Appends little-endian, as ZIP fields are: Put(zip, 0x04034b50, 4) gives 50 4B 03 04.
void Put(std::string& out, uint32_t value, int bytes) {
    // From the fifth byte on it writes zeros, since shifting a 32-bit value by 32 or more is
    // undefined; that lets one call fill a longer run.
    for (int k = 0; k < bytes; ++k) out += static_cast<char>(k < 4 ? value >> (8 * k) & 0xFF : 0);
}

std::string Deflated(const std::string& bytes) {
    z_stream zs{};
    // Negative window bits give raw deflate data, without the zlib header and check sum, which is
    // what a ZIP member holds.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves room for the worst case, so the single call with Z_FINISH can complete;
    // total_out then cuts off the rest.
    std::string out(deflateBound(&zs, bytes.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string ZipOf(const std::vector<Member>& members) {
    std::string zip, directory;
    for (const Member& m : members) {
        std::string packed = m.Deflate ? Deflated(m.Bytes) : m.Bytes;
        uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.Bytes.data()),
                                                   static_cast<uInt>(m.Bytes.size())));
        uint32_t size = m.DeclaredSize >= 0 ? static_cast<uint32_t>(m.DeclaredSize) : static_cast<uint32_t>(m.Bytes.size());
        // The 26 bytes that the local header and the directory entry share, from the version
        // needed to the length of the extra field. Both copies carry the same claimed size and
        // flags.
        auto common = [&](std::string& out) {
            Put(out, 20, 2);
            Put(out, m.Flags, 2);
            Put(out, m.Deflate ? 8 : 0, 2);
            Put(out, 0, 4);                // time and date
            Put(out, crc, 4);
            Put(out, static_cast<uint32_t>(packed.size()), 4);
            Put(out, size, 4);
            Put(out, static_cast<uint32_t>(m.Name.size()), 2);
            Put(out, 0, 2);
        };
        // Taken before the header is appended, as the directory must point to the member's first
        // byte.
        uint32_t local = static_cast<uint32_t>(zip.size());
        Put(zip, 0x04034b50, 4);
        common(zip);
        zip += m.Name + packed;
        Put(directory, 0x02014b50, 4);
        Put(directory, 20, 2);
        common(directory);
        Put(directory, 0, 2 + 2 + 2 + 4);  // comment, disk, attributes
        Put(directory, local, 4);
        directory += m.Name;
    }
    uint32_t at = static_cast<uint32_t>(zip.size());
    zip += directory;
    Put(zip, 0x06054b50, 4);
    Put(zip, 0, 4);
    Put(zip, static_cast<uint32_t>(members.size()), 2);
    Put(zip, static_cast<uint32_t>(members.size()), 2);
    Put(zip, static_cast<uint32_t>(directory.size()), 4);
    Put(zip, at, 4);
    Put(zip, 0, 2);
    return zip;
}

const std::string Camt =
    "<?xml version=\"1.0\"?><Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.08\"><BkToCstmrStmt>"
    "<Stmt><Acct><Id><IBAN>DE89370400440532013000</IBAN></Id></Acct>"
    "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts><Cd>BOOK</Cd></Sts>"
    "<BookgDt><Dt>2027-01-02</Dt></BookgDt><AcctSvcrRef>R1</AcctSvcrRef></Ntry></Stmt></BkToCstmrStmt></Document>";
const std::string Mt940 =
    ":20:X\n:25:37040044/0532013000\n:60F:C270101EUR0,\n:61:2701030103D2,00NMSCNONREF//R2\n:86:Miete\n"
    ":62F:D270103EUR2,00\n-\n";
}  // namespace

TEST(ZipReader, StatementsOfEveryMemberInArchiveOrder) {
    std::string zip = ZipOf({{"auszug_1.xml", Camt}, {"ordner/", ""}, {"Anleitung.pdf", std::string("%PDF-1.4\n\0\1\2", 12)},
                             {"liesmich.txt", "Ihre Kontoausz\xC3\xBCge"}, {"umsatz.csv", "Buchungstag;Betrag\n02.01.2027;3,00\n"},
                             {"ordner/umsatz.sta", Mt940, false}});
    ImportResult r = ReadStatements(zip, "AUSZ\x9A" "GE.ZIP");
    ASSERT_TRUE(r) << Cp437ToUtf8(r.Error);
    ASSERT_EQ(r.Statements.size(), 3u);
    EXPECT_EQ(r.Statements[0].Source, "AUSZ\x9A" "GE.ZIP/auszug_1.xml");
    EXPECT_EQ(r.Statements[0].Entries.at(0).Cents, 100);
    EXPECT_EQ(r.Statements[1].Format, "CSV");
    EXPECT_EQ(r.Statements[1].Entries.at(0).Cents, 300);
    EXPECT_EQ(r.Statements[2].Source, "AUSZ\x9A" "GE.ZIP/ordner/umsatz.sta");
    EXPECT_EQ(r.Statements[2].Entries.at(0).Cents, -200);
    // The folder entry is not named here; the list holds only files without a statement.
    EXPECT_EQ(r.PassedOver,
              (std::vector<std::string>{"AUSZ\x9A" "GE.ZIP/Anleitung.pdf", "AUSZ\x9A" "GE.ZIP/liesmich.txt"}));
}

TEST(ZipReader, HostileAndDamagedArchivesAreRefused) {
    // Eight MiB of zeros pack to about a thousandth. The size claimed is the true one, so the
    // refusal is for the unpacked size itself.
    std::string zeros(8u << 20, '\0');
    std::string truncated = ZipOf({{"a.xml", Camt}});
    // Takes off the 22-byte end record and the last 8 bytes of the directory.
    truncated.resize(truncated.size() - 30);
    std::string badCrc = ZipOf({{"a.xml", Camt, false}});
    // The member is stored, so its text can be found in the archive. The amount becomes 2.00,
    // still good XML: only the check sum can tell.
    badCrc[badCrc.find("1.00")] = '2';
    std::string damagedMember = Camt;
    // Packed with a matching check sum, so it is the XML reader that has to refuse it.
    damagedMember.resize(100);
    struct Case { const char* name; std::string zip; const char* reason; };
    const Case cases[] = {
        {"parent path", ZipOf({{"../x.xml", Camt}}), "A.ZIP enth\x84lt den unzul\x84ssigen Pfad \"../x.xml\""},
        {"parent path inside", ZipOf({{"a/../../x", Camt}}), "unzul\x84ssigen Pfad"},
        {"absolute path", ZipOf({{"/etc/x.xml", Camt}}), "unzul\x84ssigen Pfad"},
        {"drive letter", ZipOf({{"C:\\x.xml", Camt}}), "unzul\x84ssigen Pfad"},
        {"decompression bomb", ZipOf({{"bombe.xml", zeros}}), "\"bombe.xml\" entpackt sich zu gro\xE1"},
        {"size understated", ZipOf({{"a.xml", std::string(5000, 'x'), true, 100}}), "\"a.xml\" ist besch\x84" "digt"},
        {"check sum", badCrc, "\"a.xml\" ist besch\x84" "digt (Pr\x81" "fsumme)"},
        {"truncated", truncated, "A.ZIP ist kein vollst\x84ndiges ZIP-Archiv"},
        {"encrypted", ZipOf({{"a.xml", Camt, true, -1, 1}}), "\"a.xml\" ist verschl\x81sselt"},
        {"archive inside", ZipOf({{"innen.zip", ZipOf({{"a.xml", Camt}})}}),
         "A.ZIP/innen.zip ist ein ZIP-Archiv im ZIP-Archiv"},
        {"damaged statement", ZipOf({{"a.xml", Camt}, {"b.xml", damagedMember}}),
         "A.ZIP/b.xml ist kein vollst\x84ndiges XML"},
        {"nothing to read", ZipOf({{"liesmich.pdf", std::string("\0\0", 2)}}), "A.ZIP enth\x84lt keinen Kontoauszug"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportResult r = ReadStatements(c.zip, "A.ZIP");
        EXPECT_FALSE(r);
        // In the case of the damaged b.xml, the a.xml before it is good; its statement must be
        // dropped too.
        EXPECT_TRUE(r.Statements.empty());
        EXPECT_TRUE(r.PassedOver.empty());
        EXPECT_NE(r.Error.find(c.reason), std::string::npos) << Cp437ToUtf8(r.Error);
    }
}

TEST(ZipReader, EmptyAndStoredMembersRead) {
    std::vector<ZipMember> members;
    // Even empty input deflates to a few bytes, so leer.txt has packed data but an unpacked size
    // of 0. ReadZip returns its error text, empty on success.
    ASSERT_EQ(ReadZip(ZipOf({{"leer.txt", "", true}, {"roh.txt", "abc", false}}), members), "");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].Bytes, "");
    EXPECT_EQ(members[1].Bytes, "abc");
}
