/*
 * Caches on-demand column values for one key at a time. switchTo drops every cached value whenever
 * a different key is read or stored, so moving to another row reads from the store again.
 */
#include "dataset/memocache.h"

void MemoCache::switchTo(const QVariant& key) {
    if (key != m_key) {
        m_values.clear();
        m_key = key;
    }
}

QVariant MemoCache::value(const QVariant& key, int field, const QString& column, FieldType type) {
    switchTo(key);
    if (auto it = m_values.constFind(field); it != m_values.constEnd())
        return it.value();
    // If the read throws, nothing is inserted, so the next call tries the read again.
    const QVariant v =
        FieldValues::fromStore(type, m_store.readValue(m_table, m_keyColumn, key, column));
    m_values.insert(field, v);
    return v;
}

bool MemoCache::known(const QVariant& key, int field, QVariant* value) const {
    // It never switches keys, so asking about another key keeps the cache intact.
    if (key != m_key)
        return false;
    auto it = m_values.constFind(field);
    if (it == m_values.constEnd())
        return false;
    *value = it.value();
    return true;
}

void MemoCache::store(const QVariant& key, int field, const QVariant& value) {
    switchTo(key);
    m_values.insert(field, value);
}

void MemoCache::clear() {
    m_values.clear();
    m_key = QVariant();
}
