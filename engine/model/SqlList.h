#pragma once

#include <string>

// Singly linked, owning list of catalog nodes (objects, columns or user types). Nodes are only
// ever appended; order is the order in which the catalog readers met the catalog rows.
template <class T>
class CSqlList {
public:
    CSqlList() = default;
    CSqlList(const CSqlList&) = delete;
    CSqlList& operator=(const CSqlList&) = delete;
    // Walks the list instead of recursing: a list can hold hundreds of thousands of nodes.
    ~CSqlList() {
        T* node = m_pHead;
        while (node) {
            T* next = node->m_pNext;
            delete node;
            node = next;
        }
        m_pHead = m_pTail = nullptr;
    }

    // Takes ownership of a fresh node and appends it at the tail.
    void AddNode(T* node) {
        if (!m_pHead) {
            m_pHead = m_pTail = node;
        } else {
            m_pTail->m_pNext = node;
            m_pTail = node;
        }
    }

    int GetItemCount() const {
        int count = 0;
        for (const T* node = m_pHead; node; node = node->m_pNext)
            ++count;
        return count;
    }

    // By id: object id or column id. User types take a short key, so the int converts to its
    // low 16 bits read as a signed number (65536 + 300 finds 300, 40000 becomes -25536).
    T* SearchNode(int id) const { return m_pHead ? m_pHead->Search(id) : nullptr; }

    // By exact name (code unit by code unit); only objects have this search.
    T* SearchNode(const std::u16string& name) const {
        for (T* node = m_pHead; node; node = node->m_pNext)
            if (node->m_strName == name) return node;
        return nullptr;
    }

    T* GetHead() const { return m_pHead; }
    T* GetTail() const { return m_pTail; }

    class Iterator {
    public:
        explicit Iterator(T* node) : m_pNode(node) {}
        T& operator*() const { return *m_pNode; }
        T* operator->() const { return m_pNode; }
        Iterator& operator++() {
            m_pNode = m_pNode->m_pNext;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_pNode != other.m_pNode; }

    private:
        T* m_pNode;
    };
    Iterator begin() const { return Iterator(m_pHead); }
    Iterator end() const { return Iterator(nullptr); }

private:
    T* m_pHead = nullptr;
    T* m_pTail = nullptr;
};
