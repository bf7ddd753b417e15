// What a meet's entry list says about a routine, filled once by the coach and used to name its
// exported file: the gymnast, the start number, the level and the club. Optional fields of the
// stored records; a record without them names its file by its title alone.

export interface EntryFields {
  entryGymnast?: string;
  entryNumber?: string;
  entryLevel?: string;
  entryClub?: string;
}

export const ENTRY_KEYS = ["entryGymnast", "entryNumber", "entryLevel", "entryClub"] as const;

/** Longer than any name on an entry list; a file name has room for all four. */
export const MAX_ENTRY_LENGTH = 60;

// Control characters (a pasted tab or line break) read as a space.
const CONTROL = /[\u0000-\u001f\u007f]/g;

function cleanText(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.replace(CONTROL, " ").replace(/\s+/g, " ").trim();
  return text === "" ? undefined : Array.from(text).slice(0, MAX_ENTRY_LENGTH).join("");
}

/** The entry fields `source` holds, each a single trimmed line; empty ones are left out. */
export function entryFields(source: EntryFields): EntryFields {
  const fields: EntryFields = {};
  for (const key of ENTRY_KEYS) {
    const text = cleanText(source[key]);
    if (text !== undefined) fields[key] = text;
  }
  return fields;
}

export function sameEntry(a: EntryFields, b: EntryFields): boolean {
  return ENTRY_KEYS.every((key) => a[key] === b[key]);
}

/** `entry` without any entry fields. */
export function withoutEntry<T extends EntryFields>(entry: T): Omit<T, keyof EntryFields> {
  const {
    entryGymnast: _gymnast,
    entryNumber: _number,
    entryLevel: _level,
    entryClub: _club,
    ...rest
  } = entry;
  return rest;
}
