// Reading numbers and tags out of a file's bytes. Every reader checks its bounds and gives
// undefined past the end, so a cut file can never be read as if it held zeros.

export type Bytes = Uint8Array;

export function u8(bytes: Bytes, at: number): number | undefined {
  return at >= 0 && at < bytes.length ? bytes[at] : undefined;
}

export function u16le(bytes: Bytes, at: number): number | undefined {
  if (at < 0 || at + 2 > bytes.length) return undefined;
  return bytes[at]! | (bytes[at + 1]! << 8);
}

export function u16be(bytes: Bytes, at: number): number | undefined {
  if (at < 0 || at + 2 > bytes.length) return undefined;
  return (bytes[at]! << 8) | bytes[at + 1]!;
}

export function u24be(bytes: Bytes, at: number): number | undefined {
  if (at < 0 || at + 3 > bytes.length) return undefined;
  return (bytes[at]! << 16) | (bytes[at + 1]! << 8) | bytes[at + 2]!;
}

export function u32le(bytes: Bytes, at: number): number | undefined {
  if (at < 0 || at + 4 > bytes.length) return undefined;
  return (bytes[at]! | (bytes[at + 1]! << 8) | (bytes[at + 2]! << 16)) + bytes[at + 3]! * 2 ** 24;
}

export function u32be(bytes: Bytes, at: number): number | undefined {
  if (at < 0 || at + 4 > bytes.length) return undefined;
  return bytes[at]! * 2 ** 24 + ((bytes[at + 1]! << 16) | (bytes[at + 2]! << 8) | bytes[at + 3]!);
}

/** An unsigned 64-bit number; undefined when it is past what a double holds exactly. */
export function u64be(bytes: Bytes, at: number): number | undefined {
  const high = u32be(bytes, at);
  const low = u32be(bytes, at + 4);
  if (high === undefined || low === undefined || high >= 2 ** 21) return undefined;
  return high * 2 ** 32 + low;
}

/** As `u64be`, little-endian. */
export function u64le(bytes: Bytes, at: number): number | undefined {
  const low = u32le(bytes, at);
  const high = u32le(bytes, at + 4);
  if (high === undefined || low === undefined || high >= 2 ** 21) return undefined;
  return high * 2 ** 32 + low;
}

/** True when the bytes at `at` spell `tag` (ASCII). */
export function hasTag(bytes: Bytes, at: number, tag: string): boolean {
  if (at < 0 || at + tag.length > bytes.length) return false;
  for (let i = 0; i < tag.length; i++) if (bytes[at + i] !== tag.charCodeAt(i)) return false;
  return true;
}

/** Bytes taken by an ID3v2 tag at the start of the file (0 when there is none). */
export function id3v2Size(bytes: Bytes): number {
  if (!hasTag(bytes, 0, "ID3")) return 0;
  const flags = u8(bytes, 5) ?? 0;
  let size = 0;
  for (let i = 6; i < 10; i++) size = size * 128 + ((u8(bytes, i) ?? 0) & 0x7f);
  return 10 + size + (flags & 0x10 ? 10 : 0);
}
