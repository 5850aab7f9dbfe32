/*
 * Wraps caller-supplied memory in a Buffer paired with the shared NullAllocator instead of an
 * owning allocator.
 */
#include <quennic/util/tenant_write_buffer.h>

#include <quennic/util/null_allocator.h>

namespace quennic::util {

TenantWriteBuffer::TenantWriteBuffer(std::uint32_t endianness, void* memory, std::size_t length)
    : Buffer(endianness, memory, length, &NullAllocator::Instance()) {}

}  // namespace quennic::util
