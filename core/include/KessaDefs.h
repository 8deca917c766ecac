/* Basic definitions shared by the public header and the record headers. */
#ifndef KESSA_DEFS_H
#define KESSA_DEFS_H

#include <stdint.h>

/* The calling-convention macro is empty on Linux. */
#define KESSA_CALL

#if defined(KESSACORE_BUILD)
#define KESSA_API __attribute__((visibility("default")))
#else
#define KESSA_API
#endif

#ifdef __cplusplus
#define KESSA_EXTERN_C extern "C"
#define KESSA_BEGIN_DECLS extern "C" {
#define KESSA_END_DECLS }
#else
#define KESSA_EXTERN_C
#define KESSA_BEGIN_DECLS
#define KESSA_END_DECLS
#endif

/* Size and offset checks of the fixed-layout records. */
#ifdef __cplusplus
#define KESSA_ASSERT_SIZE(type, size) static_assert(sizeof(type) == (size), #type " size")
#define KESSA_ASSERT_OFFSET(type, field, off) static_assert(offsetof(type, field) == (off), #type "." #field " offset")
#else
#define KESSA_ASSERT_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " size")
#define KESSA_ASSERT_OFFSET(type, field, off) _Static_assert(offsetof(type, field) == (off), #type "." #field " offset")
#endif

#endif
