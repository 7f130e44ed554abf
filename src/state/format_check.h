// Lets the compiler check the arguments of our own printf-style functions
// against their format, where it can; elsewhere the mark is empty.
#ifndef QUARBLE_FORMAT_CHECK_H
#define QUARBLE_FORMAT_CHECK_H

// formatIndex: the format's place among the parameters (from 1);
// firstArgument: the first one it formats. MinGW names the printf it links
// (its own or the system's), whose conversions differ.
#if defined(__MINGW_PRINTF_FORMAT)
#define QUARBLE_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))
#elif defined(__GNUC__) || defined(__clang__)
#define QUARBLE_PRINTF_FORMAT(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define QUARBLE_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

#endif
