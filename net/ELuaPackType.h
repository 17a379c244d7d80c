#pragma once

// Numeric kinds of script remote-procedure values; the values index the handler tables.
enum ELuaPackType {
    eByte = 0,
    eSByte = 1,
    eUShort = 2,
    eShort = 3,
    eUInt = 4,
    eInt = 5,
    eFloat = 6,
    eDouble = 7,
    eLong = 8,
    eULong = 9,
};
