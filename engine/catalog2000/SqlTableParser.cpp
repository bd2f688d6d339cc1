#include "SqlTableParser.h"

#include <memory>
#include <optional>

#include "CatalogLookup.h"
#include "PageChain.h"
#include "SysTableLayouts2000.h"
#include "SysTablePages.h"

namespace {

// True when the page is a data page of the object. sysindexes "first" can be stale; a stale
// page that now belongs to another object would lead the chain walk through that object's
// pages instead of falling back to the table's IAM chain.
bool IsDataPageOf(const std::u16string& path, std::uint32_t page, std::int32_t objectId) {
    PageHeader header;
    return ReadDataPageHeader(path, page, header) &&
           header.nObjectId == static_cast<std::uint32_t>(objectId);
}

}  // namespace

std::optional<bool> CSqlTableParser::ReadSysTable(CSqlDataContainer* container,
                                                  const SysTableLayout& layout,
                                                  LayoutBuilder builder, Decoder decoder,
                                                  bool startFromCatalog) {
    if (!container || container->PollStop()) return std::nullopt;
    const std::u16string& path = container->m_strFilePath;
    std::unique_ptr<CSqlTable> descriptor(NewSysTableDescriptor(layout));
    (this->*builder)(descriptor.get());

    std::uint32_t start = 0;
    if (!startFromCatalog)
        start = FindFirstPage(*container, page::kDataPage, layout.nObjId, path);
    else if (const std::uint32_t first = CatalogStartPage(*container, layout.nObjId);
             first != 0 && IsDataPageOf(path, first, layout.nObjId))
        start = first;
    descriptor->m_Pages.Clear();
    descriptor->m_Pages.Append(start);
    TableDamage damage;
    CollectPageChain(*container, *descriptor, path, damage);
    ReportSysTableDamage(*container, *descriptor,
                         ReadSysTablePages(*container, *descriptor, damage, m_RowAddresses));
    // The descriptor takes its record file with it.
    const bool decoded = (this->*decoder)(container, descriptor.get());
    m_RowAddresses.clear();
    return decoded;
}

bool CSqlTableParser::ReadSysObjects(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysObjects, &CSqlTableParser::AddSysObjectsLayout,
                        &CSqlTableParser::LoadSysObjects, false)
        .value_or(false);
}

bool CSqlTableParser::ReadSysColumns(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysColumns, &CSqlTableParser::AddSysColumnsLayout,
                        &CSqlTableParser::LoadSysColumns, false)
        .value_or(false);
}

bool CSqlTableParser::ReadSysIndexes(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysIndexes, &CSqlTableParser::AddSysIndexesLayout,
                        &CSqlTableParser::LoadSysIndexes, false)
        .value_or(false);
}

bool CSqlTableParser::ReadSysTypes(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysTypes, &CSqlTableParser::AddSysTypesLayout,
                        &CSqlTableParser::LoadSysTypes, false)
        .has_value();
}

bool CSqlTableParser::ReadSysProperties(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysProperties,
                        &CSqlTableParser::AddSysPropertiesLayout,
                        &CSqlTableParser::LoadSysProperties, true)
        .has_value();
}

bool CSqlTableParser::ReadSysUsers(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysUsers, &CSqlTableParser::AddSysUsersLayout,
                        &CSqlTableParser::LoadSysUsers, false)
        .has_value();
}

bool CSqlTableParser::ReadSysComments(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysComments, &CSqlTableParser::AddSysCommentsLayout,
                        &CSqlTableParser::LoadSysComments, false)
        .has_value();
}

bool CSqlTableParser::ReadSysReferences(CSqlDataContainer* container) {
    return ReadSysTable(container, sys2000::kSysReferences,
                        &CSqlTableParser::AddSysReferencesLayout,
                        &CSqlTableParser::LoadSysReferences, true)
        .has_value();
}

bool CSqlTableParser::Parse(CSqlDataContainer* container) {
    m_pContainer = container;
    if (!container) return false;
    struct Step {
        bool (CSqlTableParser::*reader)(CSqlDataContainer*);
        // The catalog is useless without its columns and the tables' pages.
        bool bRequired;
    };
    // The order matters: objects before their columns, tables and keys before the indexes,
    // columns before their descriptions, objects and types before their owners' names.
    static constexpr Step kSteps[] = {
        {&CSqlTableParser::ReadSysObjects, false},    {&CSqlTableParser::ReadSysColumns, true},
        {&CSqlTableParser::ReadSysIndexes, true},     {&CSqlTableParser::ReadSysTypes, false},
        {&CSqlTableParser::ReadSysProperties, false}, {&CSqlTableParser::ReadSysUsers, false},
        {&CSqlTableParser::ReadSysComments, false},   {&CSqlTableParser::ReadSysReferences, false},
    };
    constexpr int kStepCount = static_cast<int>(std::size(kSteps));
    container->SetProgressRange(kStepCount);
    container->SetProgressPos(0);
    if (PollStop()) return false;
    int done = 0;
    for (const Step& step : kSteps) {
        const auto reader = step.reader;
        if (!(this->*reader)(container) && step.bRequired) return false;
        container->SetProgressPos(++done);
        if (done < kStepCount && PollStop()) return false;
    }
    return true;
}
