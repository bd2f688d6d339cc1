#include "ForwardingCheck.h"

#include <algorithm>

namespace {
RecordAddress AddressOf(std::uint32_t page, std::size_t slot) {
    return {page, static_cast<std::uint16_t>(slot)};
}
}  // namespace

void CForwardingCheck::AddStub(std::uint32_t page, std::size_t slot,
                               const RecordAddress& forwardedTo) {
    m_Stubs.push_back({AddressOf(page, slot), forwardedTo, false});
}

void CForwardingCheck::AddForwarded(std::uint32_t page, std::size_t slot,
                                    const std::optional<RecordAddress>& backPointer) {
    m_Forwarded.push_back({AddressOf(page, slot), backPointer});
}

void CForwardingCheck::PageNamed(std::uint32_t page) {
    // A page's stubs are the last ones added while it is read.
    for (auto stub = m_Stubs.rbegin(); stub != m_Stubs.rend() && stub->at.nPage == page; ++stub)
        stub->bPageNamed = true;
}

std::vector<RecordAddress> CForwardingCheck::StubsLeadingNowhere() {
    const auto byAddress = [](const Forwarded& a, const Forwarded& b) { return a.at < b.at; };
    std::sort(m_Forwarded.begin(), m_Forwarded.end(), byAddress);
    std::vector<RecordAddress> nowhere;
    for (const Stub& stub : m_Stubs) {
        if (stub.bPageNamed || (!nowhere.empty() && nowhere.back().nPage == stub.at.nPage))
            continue;
        const auto forwarded =
            std::lower_bound(m_Forwarded.begin(), m_Forwarded.end(),
                             Forwarded{stub.forwardedTo, std::nullopt}, byAddress);
        // A back pointer that cannot be read leaves the address to decide.
        const bool leadsBack = forwarded != m_Forwarded.end() &&
                               forwarded->at == stub.forwardedTo &&
                               forwarded->backPointer.value_or(stub.at) == stub.at;
        if (!leadsBack) nowhere.push_back(stub.at);
    }
    return nowhere;
}
