#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

// Atomic read-modify-write operations on a 32-bit value in shared memory, each with a full barrier
// (sequentially consistent). The value must be naturally aligned and, while other threads may use
// it, be touched only through these operations. Callers publish a status word by exchanging it in
// and read it by exchanging it into a local variable. The unsigned and long overloads serve callers
// that keep the word in those types (a long acts on its full width); increments wrap around.

namespace atomic_detail {
// The new value computed the way the atomic operation does: wrapping, never signed overflow.
template <typename T>
inline T wrapAdd(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
}
template <typename T>
inline T increment(T* p)
{
    return wrapAdd<T>(std::atomic_ref<T>(*p).fetch_add(1), 1);
}
template <typename T>
inline T decrement(T* p)
{
    return wrapAdd<T>(std::atomic_ref<T>(*p).fetch_sub(1), static_cast<T>(-1));
}
template <typename T>
inline T exchange(T* p, T v)
{
    return std::atomic_ref<T>(*p).exchange(v);
}
template <typename T>
inline T exchangeAdd(T* p, T v)
{
    return std::atomic_ref<T>(*p).fetch_add(v);
}
}  // namespace atomic_detail

// The incremented value.
inline std::int32_t atomicIncrement(std::int32_t* p)
{
    return atomic_detail::increment(p);
}
// The decremented value.
inline std::int32_t atomicDecrement(std::int32_t* p)
{
    return atomic_detail::decrement(p);
}
// Stores v; returns the previous value.
inline std::int32_t atomicExchange(std::int32_t* p, std::int32_t v)
{
    return atomic_detail::exchange(p, v);
}
// Stores previous + v; returns the previous value.
inline std::int32_t atomicExchangeAdd(std::int32_t* p, std::int32_t v)
{
    return atomic_detail::exchangeAdd(p, v);
}

inline std::uint32_t atomicIncrement(std::uint32_t* p)
{
    return atomic_detail::increment(p);
}
inline std::uint32_t atomicDecrement(std::uint32_t* p)
{
    return atomic_detail::decrement(p);
}
inline std::uint32_t atomicExchange(std::uint32_t* p, std::uint32_t v)
{
    return atomic_detail::exchange(p, v);
}
inline std::uint32_t atomicExchangeAdd(std::uint32_t* p, std::uint32_t v)
{
    return atomic_detail::exchangeAdd(p, v);
}

inline long atomicIncrement(long* p)
{
    return atomic_detail::increment(p);
}
inline long atomicDecrement(long* p)
{
    return atomic_detail::decrement(p);
}
inline long atomicExchange(long* p, long v)
{
    return atomic_detail::exchange(p, v);
}
inline long atomicExchangeAdd(long* p, long v)
{
    return atomic_detail::exchangeAdd(p, v);
}
