#pragma once

struct lua_State;

// The script module "protobuf_c": protocol-buffer messages declared by scripts and encoded or
// decoded on the native side.
//   protobuf_c.register(typeName, { {name=, number=, type=, repeated=, packed=, message=}, ... })
//   protobuf_c.encode(typeName, message) -> bytes
//   protobuf_c.decode(typeName, bytes) -> message, or nil and a reason
// Field types: int32 int64 uint32 uint64 sint32 sint64 bool enum fixed32 sfixed32 float fixed64
// sfixed64 double string bytes message. 64-bit values are Lua numbers (exact up to 2^53).
extern "C" int luaopen_protobuf_c(lua_State* L);
