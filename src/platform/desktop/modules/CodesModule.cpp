/*
 * Copies a C array of symbology numbers into a list for a new reader.
 */
#include "CodesModule.h"

#include "platform/desktop/ZxingCodeReader.h"

extern "C" {

CodeReader* selvor_codes_reader_create(const int* symbologies, int count)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list << symbologies[i];
    return new ZxingCodeReader(list);
}

} // extern "C"
