// The file name a meet asks for, such as "Ana Silva – 12 – Level 8 – Northside – Firebird.mp3",
// filled from the routine's entry and its title. A field the coach left empty drops out with its
// separator. The result is one safe name on any stick: no folder separators, none of the
// characters FAT refuses, no reserved device name, never "." or "..", and short enough for every
// file system a meet's laptop reads.
import type { EntryFields } from "./entry-fields";

export const DEFAULT_NAME_PATTERN =
  "{gymnast} \u2013 {number} \u2013 {level} \u2013 {club} \u2013 {title}";

export const NAME_FIELDS = ["gymnast", "number", "level", "club", "title"] as const;
export type NameField = (typeof NAME_FIELDS)[number];

export type NameValues = Partial<Record<NameField, string>>;

/** Bytes of UTF-8 a name may take before its extension (most file systems allow 255). */
export const MAX_NAME_BYTES = 200;

export function nameValues(entry: EntryFields, title: string): NameValues {
  return {
    gymnast: entry.entryGymnast,
    number: entry.entryNumber,
    level: entry.entryLevel,
    club: entry.entryClub,
    title,
  };
}

type Part = { field: NameField } | { text: string };

function parts(pattern: string): Part[] {
  const found: Part[] = [];
  const token = /\{(gymnast|number|level|club|title)\}/g;
  let at = 0;
  for (const match of pattern.matchAll(token)) {
    if (match.index > at) found.push({ text: pattern.slice(at, match.index) });
    found.push({ field: match[1] as NameField });
    at = match.index + match[0].length;
  }
  if (at < pattern.length) found.push({ text: pattern.slice(at) });
  return found;
}

/** The pattern filled in; an empty field takes the separator before it (or after, when first). */
export function fillPattern(pattern: string, values: NameValues): string {
  const kept: Part[] = [];
  let droppedFirst = false;
  for (const part of parts(pattern)) {
    if ("text" in part) {
      if (droppedFirst && kept.length === 0) continue;
      kept.push(part);
      continue;
    }
    const value = values[part.field]?.trim() ?? "";
    if (value === "") {
      const last = kept[kept.length - 1];
      if (last && "text" in last) kept.pop();
      else if (kept.length === 0) droppedFirst = true;
      continue;
    }
    droppedFirst = false;
    kept.push({ text: value });
  }
  return kept.map((part) => ("text" in part ? part.text : "")).join("");
}

// Folder separators, and what FAT and Windows refuse in a name; control characters too.
const UNSAFE = /[\u0000-\u001f\u007f/\\:*?"<>|]/g;
const RESERVED = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$/i;

function cutToBytes(text: string, bytes: number): string {
  const encoder = new TextEncoder();
  let out = "";
  for (const char of text) {
    if (encoder.encode(out + char).length > bytes) break;
    out += char;
  }
  return out;
}

/** `name` as one safe file name without its extension; "Routine" when nothing is left. */
export function safeFileName(name: string): string {
  let safe = name.replace(UNSAFE, "-").replace(/\s+/g, " ").trim();
  safe = cutToBytes(safe, MAX_NAME_BYTES);
  // Windows drops trailing dots and spaces, so "Firebird." would not be the name it shows.
  safe = safe.replace(/[. ]+$/, "").replace(/^[. ]+/, "");
  if (safe === "") return "Routine";
  return RESERVED.test(safe) ? `_${safe}` : safe;
}

/**
 * One file name per routine, with `extension`, in the order given; a name already taken in this
 * export gets " (2)", " (3)" and so on, compared as a FAT stick compares (letter case ignored).
 */
export function exportNames(
  routines: readonly { entry: EntryFields; title: string }[],
  pattern: string,
  extension: string,
): string[] {
  const taken = new Set<string>();
  return routines.map(({ entry, title }) => {
    const base = safeFileName(fillPattern(pattern, nameValues(entry, title)));
    let name = `${base}.${extension}`;
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = `${base} (${n}).${extension}`;
    taken.add(name.toLowerCase());
    return name;
  });
}
