#include "Catalog.h"

#include <stdexcept>

#include "Values.h"

namespace mdfw {
namespace {

// A system-table column: its name, type, length and fixed offset (0: a variable column).
struct SysCol {
    const char* name;
    std::uint8_t type;
    std::int16_t length;
    std::uint16_t offset;
};

constexpr std::uint16_t kSysname = 256;
// SQL_Latin1_General_CP1_CI_AS.
constexpr std::uint32_t kCollation = 53256;
constexpr std::int32_t kDbo = 1;
constexpr std::int32_t kSysSchema = 4;

std::unique_ptr<CRecordLayout> Layout(std::initializer_list<SysCol> columns, std::uint16_t fixedEnd,
                                      std::uint16_t columnCount = 0) {
    std::vector<ColumnDef> defs;
    std::vector<std::uint16_t> offsets;
    for (const SysCol& c : columns) {
        ColumnDef def = Col(c.name, c.type, c.length, c.offset == 0);
        if (c.type == xtype::kNVarChar && c.length == 256) def.nUserType = kSysname;
        defs.push_back(def);
        offsets.push_back(c.offset);
    }
    return std::make_unique<CRecordLayout>(std::move(defs), offsets, fixedEnd, columnCount);
}

// The values of one system-table row by column name; fixed columns not set are zero.
class CRowValues {
public:
    explicit CRowValues(const CRecordLayout& layout)
        : m_Layout(layout), m_Cells(layout.GetColumns().size()) {
        for (std::size_t i = 0; i < m_Cells.size(); ++i)
            if (!layout.GetPlace(i).bVariable)
                m_Cells[i].value =
                    Bytes(static_cast<std::size_t>(layout.GetColumns()[i].nLength), 0);
    }
    CRowValues& Set(const std::string& name, Bytes value) {
        m_Cells[Index(name)].value = std::move(value);
        return *this;
    }
    CRowValues& Num(const std::string& name, std::uint64_t value) {
        const std::size_t i = Index(name);
        m_Cells[i].value = LE(value, static_cast<std::size_t>(m_Layout.GetColumns()[i].nLength));
        return *this;
    }
    CRowValues& Name(const std::string& name, const std::string& text) {
        return Set(name, Utf16(text));
    }
    Bytes Encode() const { return EncodeRecord(m_Layout, m_Cells); }

private:
    std::size_t Index(const std::string& name) const {
        const auto& columns = m_Layout.GetColumns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name) return i;
        throw std::invalid_argument("no system column " + name);
    }
    const CRecordLayout& m_Layout;
    std::vector<Cell> m_Cells;
};

struct BaseType {
    const char* name;
    std::uint8_t xtype;
    std::uint16_t userType;
    std::int16_t length;
    std::uint8_t precision;
    std::uint8_t scale;
    bool collated;
};

const BaseType kBaseTypes[] = {
    {"image", 34, 34, 16, 0, 0, false},
    {"text", 35, 35, 16, 0, 0, true},
    {"uniqueidentifier", 36, 36, 16, 0, 0, false},
    {"tinyint", 48, 48, 1, 3, 0, false},
    {"smallint", 52, 52, 2, 5, 0, false},
    {"int", 56, 56, 4, 10, 0, false},
    {"smalldatetime", 58, 58, 4, 16, 0, false},
    {"real", 59, 59, 4, 24, 0, false},
    {"money", 60, 60, 8, 19, 4, false},
    {"datetime", 61, 61, 8, 23, 3, false},
    {"float", 62, 62, 8, 53, 0, false},
    {"sql_variant", 98, 98, 8016, 0, 0, false},
    {"ntext", 99, 99, 16, 0, 0, true},
    {"bit", 104, 104, 1, 1, 0, false},
    {"decimal", 106, 106, 17, 38, 38, false},
    {"numeric", 108, 108, 17, 38, 38, false},
    {"smallmoney", 122, 122, 4, 10, 4, false},
    {"bigint", 127, 127, 8, 19, 0, false},
    {"varbinary", 165, 165, 8000, 0, 0, false},
    {"varchar", 167, 167, 8000, 0, 0, true},
    {"binary", 173, 173, 8000, 0, 0, false},
    {"char", 175, 175, 8000, 0, 0, true},
    {"timestamp", 189, 189, 8, 0, 0, false},
    {"nvarchar", 231, 231, 8000, 0, 0, true},
    {"nchar", 239, 239, 8000, 0, 0, true},
    {"sysname", 231, 256, 256, 0, 0, true},
};

const Bytes kCreated = DateTime(2009, 6, 1, 12, 0, 0);

// The catalog's rowset and allocation-unit ids of a system base table; the first ones carry no
// index part.
std::uint64_t SystemRowsetId(std::int32_t id) {
    const std::uint64_t index = (id == 3 || id == 5 || id == 7 || id == 8) ? 0 : 1;
    return index << 48 | static_cast<std::uint64_t>(id) << 16;
}

std::uint32_t FirstPage(const AllocationUnit* unit) {
    return unit ? unit->nFirstPage : 0;
}
std::uint32_t FirstIam(const AllocationUnit* unit) {
    return unit ? unit->nFirstIam : 0;
}
std::uint32_t PageCount(const AllocationUnit* unit) {
    return unit ? unit->nPageCount : 0;
}

// The type-info word of a rowset column: type id, then its length, precision and scale.
std::uint32_t TypeInfo(const ColumnDef& c) {
    switch (c.nXType) {
        case xtype::kDecimal:
        case xtype::kNumeric:
            return c.nXType | c.nPrecision << 8 | c.nScale << 16;
        case xtype::kBit:
        case xtype::kTinyInt:
        case xtype::kSmallInt:
        case xtype::kInt:
        case xtype::kBigInt:
        case xtype::kDateTime:
        case xtype::kSmallDateTime:
        case xtype::kMoney:
        case xtype::kSmallMoney:
        case xtype::kReal:
        case xtype::kFloat:
        case xtype::kUniqueIdentifier:
            return c.nXType;
        default:
            return c.nXType | static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.nLength))
                                  << 8;
    }
}

}  // namespace

CCatalog::CCatalog(CDataFileWriter& file, const std::vector<std::unique_ptr<UserTable>>& tables)
    : m_File(file), m_Tables(tables) {
    const MdfFormat format = file.GetFormat();
    if (format == MdfFormat::Sql2000) {
        Add("sysobjects", 1,
            Layout({{"name", 231, 256, 0},
                    {"id", 56, 4, 4},
                    {"xtype", 175, 2, 8},
                    {"uid", 52, 2, 12},
                    {"info", 52, 2, 14},
                    {"status", 56, 4, 16},
                    {"base_schema_ver", 56, 4, 20},
                    {"replinfo", 56, 4, 24},
                    {"parent_obj", 56, 4, 28},
                    {"crdate", 61, 8, 32},
                    {"ftcatid", 52, 2, 40}},
                   42));
        Add("sysindexes", 2,
            Layout({{"id", 56, 4, 4},           {"status", 56, 4, 8},
                    {"first", 173, 6, 12},      {"indid", 52, 2, 18},
                    {"root", 173, 6, 20},       {"minlen", 52, 2, 26},
                    {"keycnt", 52, 2, 28},      {"groupid", 52, 2, 30},
                    {"dpages", 56, 4, 32},      {"reserved", 56, 4, 36},
                    {"used", 56, 4, 40},        {"rowcnt", 127, 8, 44},
                    {"rowmodctr", 56, 4, 52},   {"reserved3", 48, 1, 56},
                    {"reserved4", 48, 1, 57},   {"xmaxlen", 52, 2, 58},
                    {"maxirow", 52, 2, 60},     {"OrigFillFactor", 48, 1, 62},
                    {"StatVersion", 48, 1, 63}, {"reserved2", 56, 4, 64},
                    {"FirstIAM", 173, 6, 68},   {"impid", 52, 2, 74},
                    {"lockflags", 52, 2, 76},   {"pgmodctr", 56, 4, 78},
                    {"keys", 165, 1088, 0},     {"name", 231, 256, 0},
                    {"statblob", 34, 16, 0}},
                   82));
        Add("syscolumns", 3,
            Layout({{"name", 231, 256, 0},  {"id", 56, 4, 4},           {"xtype", 48, 1, 8},
                    {"typestat", 48, 1, 9}, {"xusertype", 52, 2, 10},   {"length", 52, 2, 12},
                    {"xprec", 48, 1, 14},   {"xscale", 48, 1, 15},      {"colid", 52, 2, 16},
                    {"xoffset", 52, 2, 18}, {"bitpos", 48, 1, 20},      {"reserved", 48, 1, 21},
                    {"colstat", 52, 2, 22}, {"cdefault", 56, 4, 24},    {"domain", 56, 4, 28},
                    {"number", 52, 2, 32},  {"colorder", 52, 2, 34},    {"autoval", 165, 8000, 0},
                    {"offset", 52, 2, 36},  {"collationid", 56, 4, 38}, {"language", 56, 4, 42}},
                   46));
        Add("systypes", 4,
            Layout({{"name", 231, 256, 0},
                    {"xtype", 48, 1, 4},
                    {"status", 48, 1, 5},
                    {"xusertype", 52, 2, 6},
                    {"length", 52, 2, 8},
                    {"xprec", 48, 1, 10},
                    {"xscale", 48, 1, 11},
                    {"tdefault", 56, 4, 12},
                    {"domain", 56, 4, 16},
                    {"uid", 52, 2, 20},
                    {"reserved", 52, 2, 22},
                    {"collationid", 56, 4, 24}},
                   28));
        Add("syscomments", 6,
            Layout({{"id", 56, 4, 4},
                    {"number", 52, 2, 8},
                    {"colid", 52, 2, 10},
                    {"status", 52, 2, 12},
                    {"ctext", 165, 8000, 0}},
                   14));
        Add("sysusers", 10,
            Layout({{"uid", 52, 2, 4},
                    {"status", 52, 2, 6},
                    {"name", 231, 256, 0},
                    {"sid", 165, 85, 0},
                    {"roles", 165, 2048, 0},
                    {"createdate", 61, 8, 8},
                    {"updatedate", 61, 8, 16},
                    {"altuid", 52, 2, 24},
                    {"password", 165, 256, 0}},
                   26));
        Add("sysproperties", 11,
            Layout({{"id", 56, 4, 4},
                    {"smallid", 52, 2, 8},
                    {"type", 48, 1, 10},
                    {"name", 231, 256, 0},
                    {"value", 98, 8016, 0}},
                   11));
        Add("sysreferences", 14,
            Layout({{"constid", 56, 4, 4},
                    {"fkeyid", 56, 4, 8},
                    {"rkeyid", 56, 4, 12},
                    {"rkeyindid", 52, 2, 16},
                    {"keycnt", 52, 2, 18},
                    {"forkeys", 165, 32, 0},
                    {"refkeys", 165, 32, 0}},
                   20));
        for (SystemTable& table : m_System)
            table.pUnit = &m_File.NewAllocationUnit(static_cast<std::uint32_t>(table.nObjectId), 0);
        return;
    }

    const bool is2008 = format == MdfFormat::Sql2008;
    if (is2008) {
        Add("sysrowsets", 5,
            Layout({{"rowsetid", 127, 8, 4},
                    {"ownertype", 48, 1, 12},
                    {"idmajor", 56, 4, 13},
                    {"idminor", 56, 4, 17},
                    {"numpart", 56, 4, 21},
                    {"status", 56, 4, 25},
                    {"fgidfs", 52, 2, 29},
                    {"rcrows", 127, 8, 31},
                    {"cmprlevel", 48, 1, 39},
                    {"fillfact", 48, 1, 40},
                    {"maxnullbit", 52, 2, 41},
                    {"maxleaf", 56, 4, 43},
                    {"maxint", 52, 2, 47},
                    {"minleaf", 52, 2, 49},
                    {"minint", 52, 2, 51},
                    {"rsguid", 165, 16, 0},
                    {"lockres", 165, 8, 0},
                    {"dbfragid", 56, 4, 53}},
                   57));
    } else {
        Add("sysrowsets", 5,
            Layout({{"rowsetid", 127, 8, 4},
                    {"ownertype", 48, 1, 12},
                    {"idmajor", 56, 4, 13},
                    {"idminor", 56, 4, 17},
                    {"numpart", 56, 4, 21},
                    {"status", 56, 4, 25},
                    {"fgidfs", 52, 2, 29},
                    {"rcrows", 127, 8, 31}},
                   39));
    }
    Add("sysallocunits", 7,
        is2008 ? Layout({{"auid", 127, 8, 4},
                         {"type", 48, 1, 12},
                         {"ownerid", 127, 8, 13},
                         {"status", 56, 4, 21},
                         {"fgid", 52, 2, 25},
                         {"pgfirst", 173, 6, 27},
                         {"pgroot", 173, 6, 33},
                         {"pgfirstiam", 173, 6, 39},
                         {"pcused", 127, 8, 45},
                         {"pcdata", 127, 8, 53},
                         {"pcreserved", 127, 8, 61},
                         {"dbfragid", 56, 4, 69}},
                        73)
               : Layout({{"auid", 127, 8, 4},
                         {"type", 48, 1, 12},
                         {"ownerid", 127, 8, 13},
                         {"status", 56, 4, 21},
                         {"fgid", 52, 2, 25},
                         {"pgfirst", 173, 6, 27},
                         {"pgroot", 173, 6, 33},
                         {"pgfirstiam", 173, 6, 39},
                         {"pcused", 127, 8, 45},
                         {"pcdata", 127, 8, 53},
                         {"pcreserved", 127, 8, 61}},
                        69));
    Add("sysschobjs", 34,
        Layout({{"id", 56, 4, 4},
                {"name", 231, 256, 0},
                {"nsid", 56, 4, 8},
                {"nsclass", 48, 1, 12},
                {"status", 56, 4, 13},
                {"type", 175, 2, 17},
                {"pid", 56, 4, 19},
                {"pclass", 48, 1, 23},
                {"intprop", 56, 4, 24},
                {"created", 61, 8, 28},
                {"modified", 61, 8, 36}},
               44));
    Add("syscolpars", 41,
        Layout({{"id", 56, 4, 4},
                {"number", 52, 2, 8},
                {"colid", 56, 4, 10},
                {"name", 231, 256, 0},
                {"xtype", 48, 1, 14},
                {"utype", 56, 4, 15},
                {"length", 52, 2, 19},
                {"prec", 48, 1, 21},
                {"scale", 48, 1, 22},
                {"collationid", 56, 4, 23},
                {"status", 56, 4, 27},
                {"maxinrow", 52, 2, 31},
                {"xmlns", 56, 4, 33},
                {"dflt", 56, 4, 37},
                {"chk", 56, 4, 41},
                {"idtval", 165, 64, 0}},
               45));
    if (is2008) {
        Add("sysrscols", 3,
            Layout({{"rsid", 127, 8, 4},
                    {"rscolid", 56, 4, 12},
                    {"hbcolid", 56, 4, 16},
                    {"rcmodified", 127, 8, 20},
                    {"ti", 56, 4, 28},
                    {"cid", 56, 4, 32},
                    {"ordkey", 52, 2, 36},
                    {"maxinrowlen", 52, 2, 38},
                    {"status", 56, 4, 40},
                    {"offset", 56, 4, 44},
                    {"nullbit", 56, 4, 48},
                    {"bitpos", 52, 2, 52},
                    {"colguid", 165, 16, 0},
                    {"dbfragid", 56, 4, 54}},
                   58));
    } else {
        Add("sysrowsetcolumns", 4,
            Layout({{"rowsetid", 127, 8, 4},
                    {"rowsetcolid", 56, 4, 12},
                    {"hobtcolid", 56, 4, 16},
                    {"status", 56, 4, 20},
                    {"rcmodified", 127, 8, 24},
                    {"maxinrowlen", 52, 2, 32}},
                   34));
        Add("syshobtcolumns", 13,
            Layout({{"hobtid", 127, 8, 4},
                    {"hobtcolumnid", 56, 4, 12},
                    {"status", 56, 4, 16},
                    {"ordkey", 52, 2, 20},
                    {"xtype", 48, 1, 22},
                    {"length", 52, 2, 23},
                    {"prec", 48, 1, 25},
                    {"scale", 48, 1, 26},
                    {"collationid", 56, 4, 27},
                    {"offsetleaf", 52, 2, 31},
                    {"offsetint", 52, 2, 33},
                    {"bitposleaf", 48, 1, 35},
                    {"bitposint", 48, 1, 36},
                    {"nullbitleaf", 52, 2, 37},
                    {"nullbitint", 52, 2, 39}},
                   41));
    }
    Add("sysidxstats", 54,
        Layout({{"id", 56, 4, 4},
                {"indid", 56, 4, 8},
                {"name", 231, 256, 0},
                {"status", 56, 4, 12},
                {"intprop", 56, 4, 16},
                {"fillfact", 48, 1, 20},
                {"type", 48, 1, 21},
                {"tinyprop", 48, 1, 22},
                {"dataspace", 56, 4, 23},
                {"lobds", 56, 4, 27},
                {"rowset", 127, 8, 31}},
               39));
    Add("sysiscols", 55,
        Layout({{"idmajor", 56, 4, 4},
                {"idminor", 56, 4, 8},
                {"subid", 56, 4, 12},
                {"status", 56, 4, 16},
                {"intprop", 56, 4, 20},
                {"tinyprop1", 48, 1, 24},
                {"tinyprop2", 48, 1, 25}},
               26));
    Add("sysscalartypes", 50,
        Layout({{"id", 56, 4, 4},
                {"schid", 56, 4, 8},
                {"name", 231, 256, 0},
                {"xtype", 48, 1, 12},
                {"length", 52, 2, 13},
                {"prec", 48, 1, 15},
                {"scale", 48, 1, 16},
                {"collationid", 56, 4, 17},
                {"status", 56, 4, 21},
                {"created", 61, 8, 25},
                {"modified", 61, 8, 33},
                {"dflt", 56, 4, 41},
                {"chk", 56, 4, 45}},
               49));
    Add("sysxprops", 49,
        Layout({{"class", 48, 1, 4},
                {"id", 56, 4, 5},
                {"subid", 56, 4, 9},
                {"name", 231, 256, 0},
                {"value", 98, 8016, 0}},
               13));
    Add("sysowners", 27,
        Layout({{"id", 56, 4, 4},
                {"name", 231, 256, 0},
                {"type", 175, 1, 8},
                {"sid", 165, 85, 0},
                {"password", 165, 256, 0},
                {"dfltsch", 231, 256, 0},
                {"status", 56, 4, 9},
                {"created", 61, 8, 13},
                {"modified", 61, 8, 21}},
               29));
    Add("sysobjvalues", 60,
        Layout({{"valclass", 48, 1, 4},
                {"objid", 56, 4, 5},
                {"subobjid", 56, 4, 9},
                {"valnum", 56, 4, 13},
                {"value", 98, 8016, 0},
                {"imageval", 165, -1, 0}},
               17));
    Add("syssingleobjrefs", 74,
        Layout({{"class", 48, 1, 4},
                {"depid", 56, 4, 5},
                {"depsubid", 56, 4, 9},
                {"indepid", 56, 4, 13},
                {"indepsubid", 56, 4, 17},
                {"status", 56, 4, 21}},
               25));
    for (SystemTable& table : m_System) {
        table.nRowsetId = SystemRowsetId(table.nObjectId);
        table.pUnit = &m_File.NewAllocationUnit(static_cast<std::uint32_t>(table.nObjectId),
                                                static_cast<std::uint16_t>(table.nRowsetId >> 48));
    }
}

SystemTable& CCatalog::Add(const std::string& name, std::int32_t id,
                           std::unique_ptr<CRecordLayout> layout) {
    SystemTable table;
    table.name = name;
    table.nObjectId = id;
    table.pLayout = std::move(layout);
    m_System.push_back(std::move(table));
    return m_System.back();
}

SystemTable& CCatalog::Get(std::int32_t id) {
    for (SystemTable& table : m_System)
        if (table.nObjectId == id) return table;
    throw std::logic_error("no system table " + std::to_string(id));
}

void CCatalog::BuildRows() {
    for (SystemTable& table : m_System)
        table.rows.clear();
    if (m_File.GetFormat() == MdfFormat::Sql2000)
        Build2000();
    else
        Build2005();
}

void CCatalog::AllocatePages() {
    for (SystemTable& table : m_System) {
        table.rowsPerPage.clear();
        std::size_t used = page::kHeaderSize;
        std::size_t onPage = 0;
        for (const Bytes& row : table.rows) {
            if (onPage > 0 && used + row.size() + 2 * (onPage + 1) > page::kSize) {
                table.rowsPerPage.push_back(onPage);
                used = page::kHeaderSize;
                onPage = 0;
            }
            used += row.size();
            ++onPage;
        }
        if (onPage > 0) table.rowsPerPage.push_back(onPage);
        for (std::size_t i = 0; i < table.rowsPerPage.size(); ++i)
            table.pages.push_back(m_File.AllocatePage(*table.pUnit));
    }
}

void CCatalog::WritePages() {
    const std::uint16_t pageIndexId = 0;
    for (SystemTable& table : m_System) {
        std::size_t row = 0;
        for (std::size_t i = 0; i < table.pages.size(); ++i) {
            CPageImage image(table.pages[i], PageType::Data);
            image.SetObject(table.pUnit->nHeaderObjectId, m_File.GetFormat() == MdfFormat::Sql2000
                                                              ? pageIndexId
                                                              : table.pUnit->nHeaderIndexId);
            image.SetMinLength(table.pLayout->GetFixedEnd());
            // The leaf pages of a system table's clustered index form a chain.
            if (i > 0) image.SetPrev(table.pages[i - 1]);
            if (i + 1 < table.pages.size()) image.SetNext(table.pages[i + 1]);
            for (std::size_t k = 0; k < table.rowsPerPage[i]; ++k)
                image.AddRecord(table.rows.at(row++));
            m_File.WritePage(image);
        }
        if (row != table.rows.size()) throw std::logic_error("catalog rows changed size");
    }
}

std::uint32_t CCatalog::GetBootRootPage() const {
    const std::int32_t root = m_File.GetFormat() == MdfFormat::Sql2000 ? 2 : 7;
    for (const SystemTable& table : m_System)
        if (table.nObjectId == root) return table.pages.empty() ? 0 : table.pages.front();
    return 0;
}

void CCatalog::AddColumnRows2000(std::int32_t id, const CRecordLayout& layout) {
    SystemTable& syscolumns = Get(3);
    const auto& columns = layout.GetColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& c = columns[i];
        const std::int16_t xoffset = layout.GetXOffset(i);
        CRowValues values(*syscolumns.pLayout);
        values.Name("name", c.name)
            .Num("id", static_cast<std::uint32_t>(id))
            .Num("xtype", c.nXType)
            .Num("typestat", c.bNullable ? 0 : 1)
            .Num("xusertype", c.GetUserType())
            .Num("length", static_cast<std::uint16_t>(c.nLength))
            .Num("xprec", c.nPrecision)
            .Num("xscale", c.nScale)
            .Num("colid", i + 1)
            .Num("xoffset", static_cast<std::uint16_t>(xoffset))
            .Num("colstat", 0)
            .Num("colorder", i + 1)
            .Num("offset", static_cast<std::uint16_t>(xoffset > 0 ? xoffset - 2 : xoffset))
            .Num("collationid", c.HasCollation() ? kCollation : 0);
        syscolumns.rows.push_back(values.Encode());
    }
}

void CCatalog::Build2000() {
    SystemTable& sysobjects = Get(1);
    SystemTable& sysindexes = Get(2);
    SystemTable& systypes = Get(4);
    SystemTable& sysusers = Get(10);

    auto addObject = [&](const std::string& name, std::int32_t id, const char* type,
                         std::size_t columnCount) {
        CRowValues values(*sysobjects.pLayout);
        values.Name("name", name)
            .Num("id", static_cast<std::uint32_t>(id))
            .Set("xtype", Ansi(type))
            .Num("uid", kDbo)
            .Num("info", columnCount)
            .Num("status", type[0] == 'S' ? 0xE0000001u : 0x60000001u)
            .Set("crdate", kCreated);
        sysobjects.rows.push_back(values.Encode());
    };
    auto addIndex = [&](std::int32_t id, std::int16_t indid, const std::string& name,
                        const AllocationUnit* unit, std::uint64_t rows, std::uint16_t minLength) {
        CRowValues values(*sysindexes.pLayout);
        const std::uint32_t first = FirstPage(unit);
        values.Num("id", static_cast<std::uint32_t>(id))
            .Num("status", indid == 1 ? 0x12 : 0)
            .Set("first", PagePointer(first))
            .Num("indid", static_cast<std::uint16_t>(indid))
            .Set("root", PagePointer(indid == 0 ? 0 : first))
            .Num("minlen", minLength)
            .Num("groupid", 1)
            .Num("dpages", PageCount(unit))
            .Num("reserved", PageCount(unit) + (unit && unit->nFirstIam ? 1 : 0))
            .Num("used", PageCount(unit) + (unit && unit->nFirstIam ? 1 : 0))
            .Num("rowcnt", rows)
            .Set("FirstIAM", PagePointer(FirstIam(unit)))
            .Name("name", name);
        sysindexes.rows.push_back(values.Encode());
    };

    for (SystemTable& table : m_System)
        addObject(table.name, table.nObjectId, "S ", table.pLayout->GetColumns().size());
    for (const auto& table : m_Tables)
        addObject(table->def.name, table->nObjectId, "U ", table->def.columns.size());

    for (SystemTable& table : m_System)
        AddColumnRows2000(table.nObjectId, *table.pLayout);
    for (const auto& table : m_Tables)
        AddColumnRows2000(table->nObjectId, table->layout);

    for (const BaseType& type : kBaseTypes) {
        CRowValues values(*systypes.pLayout);
        values.Name("name", type.name)
            .Num("xtype", type.xtype)
            .Num("status", 0)
            .Num("xusertype", type.userType)
            .Num("length", static_cast<std::uint16_t>(type.length))
            .Num("xprec", type.precision)
            .Num("xscale", type.scale)
            .Num("uid", 4)
            .Num("collationid", type.collated ? kCollation : 0);
        systypes.rows.push_back(values.Encode());
    }

    const struct {
        std::int16_t uid;
        const char* name;
        Bytes sid;
    } users[] = {{0, "public", {}}, {1, "dbo", {0x01}}, {2, "guest", {0x00}}};
    for (const auto& user : users) {
        CRowValues values(*sysusers.pLayout);
        values.Num("uid", static_cast<std::uint16_t>(user.uid))
            .Num("status", user.uid == 0 ? 0 : 2)
            .Name("name", user.name)
            .Set("sid", user.sid)
            .Set("createdate", kCreated)
            .Set("updatedate", kCreated);
        sysusers.rows.push_back(values.Encode());
    }

    // sysindexes describes itself too: its rows are counted before they all exist.
    const std::uint64_t indexRows = m_System.size() + m_Tables.size() + [&] {
        std::size_t lobs = 0;
        for (const auto& table : m_Tables)
            lobs += table->pLob ? 1 : 0;
        return lobs;
    }();
    for (SystemTable& table : m_System) {
        const std::uint64_t rows = table.nObjectId == 2 ? indexRows : table.rows.size();
        addIndex(table.nObjectId, 1, table.name, table.pUnit, rows, table.pLayout->GetFixedEnd());
    }
    for (const auto& table : m_Tables) {
        addIndex(table->nObjectId, 0, table->def.name, table->pData, table->nRows,
                 table->layout.GetFixedEnd());
        if (table->pLob) addIndex(table->nObjectId, 255, "t" + table->def.name, table->pLob, 0, 0);
    }
}

void CCatalog::Build2005() {
    const bool is2008 = m_File.GetFormat() == MdfFormat::Sql2008;
    SystemTable& sysrowsets = Get(5);
    SystemTable& sysallocunits = Get(7);
    SystemTable& sysschobjs = Get(34);
    SystemTable& syscolpars = Get(41);
    SystemTable& sysidxstats = Get(54);
    SystemTable& sysscalartypes = Get(50);
    SystemTable& sysowners = Get(27);

    auto addObject = [&](const std::string& name, std::int32_t id, bool system,
                         std::size_t columnCount) {
        CRowValues values(*sysschobjs.pLayout);
        values.Num("id", static_cast<std::uint32_t>(id))
            .Name("name", name)
            .Num("nsid", system ? kSysSchema : kDbo)
            .Num("status", system ? 0x1 : 0)
            .Set("type", Ansi(system ? "S " : "U "))
            .Num("pclass", 1)
            .Num("intprop", columnCount)
            .Set("created", kCreated)
            .Set("modified", kCreated);
        sysschobjs.rows.push_back(values.Encode());
    };
    auto addRowset = [&](std::uint64_t rowset, std::int32_t id, std::int32_t indid,
                         std::uint64_t rows, std::size_t columns) {
        CRowValues values(*sysrowsets.pLayout);
        values.Num("rowsetid", rowset)
            .Num("ownertype", 1)
            .Num("idmajor", static_cast<std::uint32_t>(id))
            .Num("idminor", static_cast<std::uint32_t>(indid))
            .Num("numpart", 1)
            .Num("status", indid == 0 ? 0x202 : 0x204)
            .Num("rcrows", rows);
        if (is2008) values.Num("maxnullbit", columns);
        sysrowsets.rows.push_back(values.Encode());
    };
    auto addUnit = [&](std::uint64_t unitId, std::uint8_t type, std::uint64_t owner,
                       const AllocationUnit* unit, bool clustered) {
        CRowValues values(*sysallocunits.pLayout);
        const std::uint32_t used = PageCount(unit) + (unit && unit->nFirstIam ? 1 : 0);
        values.Num("auid", unitId)
            .Num("type", type)
            .Num("ownerid", owner)
            .Num("fgid", 1)
            .Set("pgfirst", PagePointer(FirstPage(unit)))
            .Set("pgroot", PagePointer(clustered ? FirstPage(unit) : 0))
            .Set("pgfirstiam", PagePointer(FirstIam(unit)))
            .Num("pcused", used)
            .Num("pcdata", type == 1 ? PageCount(unit) : 0)
            .Num("pcreserved", used);
        if (is2008) values.Num("dbfragid", 1);
        sysallocunits.rows.push_back(values.Encode());
    };
    auto addColumns = [&](std::int32_t id, std::uint64_t rowset, const CRecordLayout& layout) {
        const auto& columns = layout.GetColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const ColumnDef& c = columns[i];
            const std::uint32_t colid = static_cast<std::uint32_t>(i + 1);
            const auto xoffset = static_cast<std::uint16_t>(layout.GetXOffset(i));
            CRowValues par(*syscolpars.pLayout);
            par.Num("id", static_cast<std::uint32_t>(id))
                .Num("colid", colid)
                .Name("name", c.name)
                .Num("xtype", c.nXType)
                .Num("utype", c.GetUserType())
                .Num("length", static_cast<std::uint16_t>(c.nLength))
                .Num("prec", c.nPrecision)
                .Num("scale", c.nScale)
                .Num("collationid", c.HasCollation() ? kCollation : 0)
                .Num("status", (c.bNullable ? 0u : 1u) | (c.HasCollation() ? 2u : 0u))
                .Num("maxinrow", static_cast<std::uint16_t>(c.nLength));
            syscolpars.rows.push_back(par.Encode());
            if (is2008) {
                SystemTable& sysrscols = Get(3);
                CRowValues rs(*sysrscols.pLayout);
                rs.Num("rsid", rowset)
                    .Num("rscolid", colid)
                    .Num("hbcolid", colid)
                    .Num("ti", TypeInfo(c))
                    .Num("cid", c.HasCollation() ? kCollation : 0)
                    .Num("status", c.bNullable ? 0x80 : 0)
                    .Num("offset", xoffset)
                    .Num("nullbit", colid);
                sysrscols.rows.push_back(rs.Encode());
            } else {
                SystemTable& sysrowsetcolumns = Get(4);
                CRowValues rc(*sysrowsetcolumns.pLayout);
                rc.Num("rowsetid", rowset).Num("rowsetcolid", colid).Num("hobtcolid", colid);
                sysrowsetcolumns.rows.push_back(rc.Encode());
                SystemTable& syshobtcolumns = Get(13);
                CRowValues hc(*syshobtcolumns.pLayout);
                hc.Num("hobtid", rowset)
                    .Num("hobtcolumnid", colid)
                    .Num("status", c.bNullable ? 0x80 : 0)
                    .Num("xtype", c.nXType)
                    .Num("length", static_cast<std::uint16_t>(c.nLength))
                    .Num("prec", c.nPrecision)
                    .Num("scale", c.nScale)
                    .Num("collationid", c.HasCollation() ? kCollation : 0)
                    .Num("offsetleaf", xoffset)
                    .Num("offsetint", xoffset)
                    .Num("nullbitleaf", colid)
                    .Num("nullbitint", colid);
                syshobtcolumns.rows.push_back(hc.Encode());
            }
        }
    };
    auto addIndexStats = [&](std::int32_t id, std::int32_t indid, const std::string* name,
                             std::uint8_t type, bool lob, std::uint64_t rowset) {
        CRowValues values(*sysidxstats.pLayout);
        values.Num("id", static_cast<std::uint32_t>(id))
            .Num("indid", static_cast<std::uint32_t>(indid))
            .Num("status", indid == 1 ? 0x12 : 0)
            .Num("type", type)
            .Num("dataspace", 1)
            .Num("lobds", lob ? 1 : 0)
            .Num("rowset", rowset);
        if (name) values.Name("name", *name);
        sysidxstats.rows.push_back(values.Encode());
    };

    for (SystemTable& table : m_System)
        addObject(table.name, table.nObjectId, true, table.pLayout->GetColumns().size());
    for (const auto& table : m_Tables)
        addObject(table->def.name, table->nObjectId, false, table->def.columns.size());

    // A table's own rows are not all there while they are built; every other count is final.
    // The row counts of the system tables are taken from the previous pass where needed.
    for (SystemTable& table : m_System)
        addColumns(table.nObjectId, table.nRowsetId, *table.pLayout);
    for (const auto& table : m_Tables)
        addColumns(table->nObjectId, table->nRowsetId, table->layout);

    const std::string clustered = "clst";
    for (SystemTable& table : m_System)
        addIndexStats(table.nObjectId, 1, &clustered, 1, false, table.nRowsetId);
    for (const auto& table : m_Tables)
        addIndexStats(table->nObjectId, 0, nullptr, 0, table->pLob != nullptr, table->nRowsetId);

    for (const BaseType& type : kBaseTypes) {
        CRowValues values(*sysscalartypes.pLayout);
        values.Num("id", type.userType)
            .Num("schid", kSysSchema)
            .Name("name", type.name)
            .Num("xtype", type.xtype)
            .Num("length", static_cast<std::uint16_t>(type.length))
            .Num("prec", type.precision)
            .Num("scale", type.scale)
            .Num("collationid", type.collated ? kCollation : 0)
            .Num("status", type.userType == kSysname ? 0x2 : 0)
            .Set("created", kCreated)
            .Set("modified", kCreated);
        sysscalartypes.rows.push_back(values.Encode());
    }

    const struct {
        std::int32_t id;
        const char* name;
        const char* type;
        Bytes sid;
    } owners[] = {{0, "public", "R", {}},
                  {1, "dbo", "S", {0x01}},
                  {2, "guest", "S", {0x00}},
                  {3, "INFORMATION_SCHEMA", "S", {}},
                  {4, "sys", "S", {}}};
    for (const auto& owner : owners) {
        CRowValues values(*sysowners.pLayout);
        values.Num("id", static_cast<std::uint32_t>(owner.id))
            .Name("name", owner.name)
            .Set("type", Ansi(owner.type))
            .Set("created", kCreated)
            .Set("modified", kCreated);
        if (!owner.sid.empty()) values.Set("sid", owner.sid);
        if (owner.id == 1 || owner.id == 2) values.Name("dfltsch", "dbo");
        sysowners.rows.push_back(values.Encode());
    }

    // Rowsets and allocation units last: they count the rows of every other table. Their own
    // counts are known in advance (one row per table and per unit).
    std::size_t userUnits = 0;
    for (const auto& table : m_Tables)
        userUnits += table->pLob ? 2 : 1;
    for (SystemTable& table : m_System) {
        std::uint64_t rows = table.rows.size();
        if (table.nObjectId == 5) rows = m_System.size() + m_Tables.size();
        if (table.nObjectId == 7) rows = m_System.size() + userUnits;
        addRowset(table.nRowsetId, table.nObjectId, 1, rows, table.pLayout->GetColumns().size());
    }
    for (const auto& table : m_Tables)
        addRowset(table->nRowsetId, table->nObjectId, 0, table->nRows, table->def.columns.size());
    for (SystemTable& table : m_System)
        addUnit(table.nRowsetId, 1, table.nRowsetId, table.pUnit, true);
    for (const auto& table : m_Tables) {
        addUnit(table->nDataUnitId, 1, table->nRowsetId, table->pData, false);
        if (table->pLob) addUnit(table->nLobUnitId, 2, table->nRowsetId, table->pLob, false);
    }
}

}  // namespace mdfw
