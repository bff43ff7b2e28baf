#pragma once
// A cache that keeps at most `capacity` entries and at most `budget` units of
// weight (bytes of texture, for instance), dropping the least recently used
// first. Values are destroyed when they are dropped, so a value that owns a
// resource frees it then. The entry just put in always stays, even when it
// alone is over the budget.
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace qv::sdl {

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
public:
    LruCache(size_t capacity, size_t budget) : capacity_(capacity ? capacity : 1), budget_(budget) {}

    // The value under key, now the most recently used; nullptr when absent.
    Value* Get(const Key& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->value;
    }

    // Stores value under key (replacing any), then drops old entries over the bounds.
    Value& Put(const Key& key, Value value, size_t weight) {
        if (auto it = index_.find(key); it != index_.end()) Drop(it->second);
        order_.push_front(Entry{key, std::move(value), weight});
        index_.emplace(key, order_.begin());
        weight_ += weight;
        while (order_.size() > 1 && (order_.size() > capacity_ || weight_ > budget_)) Drop(std::prev(order_.end()));
        return order_.front().value;
    }

    void Clear() {
        index_.clear();
        order_.clear();
        weight_ = 0;
    }
    size_t Size() const { return order_.size(); }
    size_t Weight() const { return weight_; }

private:
    struct Entry {
        Key key;
        Value value;
        size_t weight;
    };
    using Iter = typename std::list<Entry>::iterator;
    void Drop(Iter it) {
        weight_ -= it->weight;
        index_.erase(it->key);
        order_.erase(it);
    }

    size_t capacity_;
    size_t budget_;
    size_t weight_ = 0;
    std::list<Entry> order_;  // most recent first
    std::unordered_map<Key, Iter, Hash> index_;
};

}  // namespace qv::sdl
