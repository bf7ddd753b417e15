// A drop from the file manager as the window shell hands it over: where it landed, the tree of
// dropped names, and (through one file picker the page opens at once) the dropped files in the
// order the tree numbers them. Turned into the same entries a web drop gives, so it is imported
// exactly as one.
import type { DirectoryEntryLike, EntryLike, FileEntryLike, TakenDrop } from "./entries";

/** One dropped name: a file (its number among the files; null when unreadable) or a folder. */
export type DroppedEntry =
  { name: string; file: number | null } | { name: string; folder: DroppedEntry[] | null };

export interface DesktopDrop {
  /** Where it landed, in CSS pixels of the page; absent when `zone` names the target. */
  x?: number;
  y?: number;
  /** The zone a folder was chosen for ("Choose a folder"). */
  zone?: string;
  /** How many files the picker will give. */
  files: number;
  entries: DroppedEntry[];
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function isEntry(value: unknown, files: number): value is DroppedEntry {
  if (!isRecord(value) || typeof value.name !== "string") return false;
  if ("file" in value) {
    const file = value.file;
    return (
      file === null || (Number.isInteger(file) && (file as number) >= 0 && (file as number) < files)
    );
  }
  if ("folder" in value) {
    const folder = value.folder;
    return folder === null || (Array.isArray(folder) && folder.every((e) => isEntry(e, files)));
  }
  return false;
}

/** The shell's message, or null when it is not one. */
export function parseDesktopDrop(value: unknown): DesktopDrop | null {
  if (!isRecord(value)) return null;
  const { x, y, zone, files, entries } = value;
  if (!Number.isInteger(files) || (files as number) < 0) return null;
  if (!Array.isArray(entries) || !entries.every((e) => isEntry(e, files as number))) return null;
  const placed = typeof x === "number" && typeof y === "number";
  if (!placed && typeof zone !== "string") return null;
  return {
    ...(placed ? { x, y } : {}),
    ...(typeof zone === "string" ? { zone } : {}),
    files: files as number,
    entries: entries as DroppedEntry[],
  };
}

function unreadable(): Error {
  return new Error("could not be read");
}

function entryOf(entry: DroppedEntry, files: readonly File[]): EntryLike {
  if ("file" in entry) {
    const index = entry.file;
    const fileEntry: FileEntryLike = {
      isFile: true,
      isDirectory: false,
      name: entry.name,
      file(success, failure) {
        const file = index === null ? undefined : files[index];
        if (file) success(file);
        else failure?.(unreadable());
      },
    };
    return fileEntry;
  }
  const children = entry.folder;
  const folder: DirectoryEntryLike = {
    isFile: false,
    isDirectory: true,
    name: entry.name,
    createReader() {
      let read = false;
      return {
        readEntries(success, failure) {
          if (children === null) return failure?.(unreadable());
          // One batch holds every child; the next one, empty, ends the folder.
          success(read ? [] : children.map((child) => entryOf(child, files)));
          read = true;
        },
      };
    },
  };
  return folder;
}

/**
 * The drop as a web drop would give it: its entries, and its loose files as the drop's list.
 * Null when the picker's files are not the ones the shell named (a file gone meanwhile).
 */
export function takenDesktopDrop(drop: DesktopDrop, files: readonly File[]): TakenDrop | null {
  if (files.length !== drop.files) return null;
  const names: string[] = [];
  const visit = (entries: readonly DroppedEntry[]) => {
    for (const entry of entries) {
      if ("file" in entry) {
        if (entry.file !== null) names[entry.file] = entry.name;
      } else if (entry.folder) visit(entry.folder);
    }
  };
  visit(drop.entries);
  if (files.some((file, index) => file.name !== names[index])) return null;
  const loose = drop.entries.flatMap((entry) =>
    "file" in entry && entry.file !== null ? [files[entry.file]!] : [],
  );
  return { entries: drop.entries.map((entry) => entryOf(entry, files)), files: loose };
}

/**
 * Files of a folder picked in a plain browser (`webkitdirectory`): their relative paths give the
 * tree, with the picked folder at its top.
 */
export function pickedFolderDrop(files: readonly File[]): TakenDrop | null {
  const top: DroppedEntry[] = [];
  files.forEach((file, index) => {
    const parts = (file.webkitRelativePath || file.name).split("/");
    let level = top;
    for (const part of parts.slice(0, -1)) {
      let folder = level.find(
        (entry): entry is { name: string; folder: DroppedEntry[] } =>
          "folder" in entry && entry.name === part,
      );
      if (!folder) {
        folder = { name: part, folder: [] };
        level.push(folder);
      }
      level = folder.folder;
    }
    level.push({ name: parts[parts.length - 1]!, file: index });
  });
  return takenDesktopDrop({ zone: "", files: files.length, entries: top }, files);
}

/** The drop with every entry unreadable: the import names the first and leaves the rest out. */
export function unreadableDrop(drop: DesktopDrop): TakenDrop {
  const entries = drop.entries.map((entry): DroppedEntry =>
    "file" in entry ? { name: entry.name, file: null } : { name: entry.name, folder: null },
  );
  return takenDesktopDrop({ ...drop, files: 0, entries }, [])!;
}
