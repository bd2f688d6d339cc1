#include "BaseTableNames2005.h"

#include <algorithm>
#include <iterator>

namespace {
struct BaseTable {
    std::int32_t nObjectId;
    const char16_t* pName;
};

// As the catalogs of real files of each version list them; no id names two tables.
constexpr BaseTable kBaseTables[] = {
    {3, u"sysrscols"},          {4, u"sysrowsetcolumns"},  {5, u"sysrowsets"},
    {6, u"sysclones"},          {7, u"sysallocunits"},     {8, u"sysfiles1"},
    {9, u"sysseobjvalues"},     {13, u"syshobtcolumns"},   {15, u"syshobts"},
    {17, u"syspriorities"},     {18, u"sysdbfrag"},        {19, u"sysfgfrag"},
    {20, u"sysdbfiles"},        {21, u"syspru"},           {22, u"sysbrickfiles"},
    {23, u"sysphfg"},           {24, u"sysprufiles"},      {25, u"sysftinds"},
    {26, u"sysserefs"},         {27, u"sysowners"},        {28, u"sysdbreg"},
    {29, u"sysprivs"},          {34, u"sysschobjs"},       {41, u"syscolpars"},
    {42, u"sysxlgns"},          {43, u"sysxsrvs"},         {44, u"sysnsobjs"},
    {45, u"sysusermsgs"},       {46, u"syscerts"},         {47, u"sysrmtlgns"},
    {48, u"syslnklgns"},        {49, u"sysxprops"},        {50, u"sysscalartypes"},
    {51, u"systypedsubobjs"},   {54, u"sysidxstats"},      {55, u"sysiscols"},
    {56, u"sysendpts"},         {57, u"syswebmethods"},    {58, u"sysbinobjs"},
    {59, u"sysaudacts"},        {60, u"sysobjvalues"},     {62, u"syscscolsegments"},
    {63, u"syscsdictionaries"}, {64, u"sysclsobjs"},       {65, u"sysrowsetrefs"},
    {67, u"sysremsvcbinds"},    {68, u"sysxmitqueue"},     {69, u"sysrts"},
    {71, u"sysconvgroup"},      {72, u"sysdesend"},        {73, u"sysdercv"},
    {74, u"syssingleobjrefs"},  {75, u"sysmultiobjrefs"},  {76, u"sysdbfiles"},
    {78, u"sysguidrefs"},       {79, u"sysfoqueues"},      {80, u"syschildinsts"},
    {82, u"syscompfragments"},  {84, u"sysftsemanticsdb"}, {85, u"sysftstops"},
    {86, u"sysftproperties"},   {87, u"sysxmitbody"},      {89, u"sysfos"},
    {90, u"sysqnames"},         {91, u"sysxmlcomponent"},  {92, u"sysxmlfacet"},
    {93, u"sysxmlplacement"},   {94, u"sysobjkeycrypts"},  {95, u"sysasymkeys"},
    {96, u"syssqlguides"},      {97, u"sysbinsubobjs"},    {98, u"syssoftobjrefs"},
};
}  // namespace

const char16_t* BaseTableName(std::int32_t objectId) {
    const auto* found = std::find_if(std::begin(kBaseTables), std::end(kBaseTables),
                                     [&](const BaseTable& t) { return t.nObjectId == objectId; });
    return found == std::end(kBaseTables) ? nullptr : found->pName;
}
