// Dropped files and folders as the web view hands them over: file-system entries that must be
// taken while the drop event is handled, and read afterwards.

export interface FileEntryLike {
  readonly isFile: true;
  readonly isDirectory: false;
  readonly name: string;
  file(success: (file: File) => void, failure?: (error: unknown) => void): void;
}

export interface DirectoryReaderLike {
  readEntries(success: (entries: EntryLike[]) => void, failure?: (error: unknown) => void): void;
}

export interface DirectoryEntryLike {
  readonly isFile: false;
  readonly isDirectory: true;
  readonly name: string;
  createReader(): DirectoryReaderLike;
}

export type EntryLike = FileEntryLike | DirectoryEntryLike;

/** What a drop delivers: its items (each may give an entry) and its list of files. */
export interface DropDataLike {
  readonly items: ArrayLike<{ webkitGetAsEntry(): unknown }>;
  readonly files: ArrayLike<File>;
}

/** What a drop carried, taken before any asynchronous step. */
export interface TakenDrop {
  entries: EntryLike[];
  files: File[];
}

/** Takes the entries (in item order, items without one skipped) and files; none without items. */
export function takeDrop(data: DropDataLike | null | undefined): TakenDrop | null {
  if (!data || data.items.length === 0) return null;
  const entries: EntryLike[] = [];
  for (const item of Array.from(data.items)) {
    const entry = item.webkitGetAsEntry() as EntryLike | null;
    if (entry) entries.push(entry);
  }
  return { entries, files: Array.from(data.files) };
}

export function openFileEntry(entry: FileEntryLike): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

function readBatch(reader: DirectoryReaderLike): Promise<EntryLike[]> {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

/**
 * Every file at any depth below the folder that passes the test, in the order met (depth first,
 * unsorted); `refused` sees the others. Fails when an entry cannot be opened or a folder cannot
 * be listed.
 */
export async function readFolderRecursively(
  directory: DirectoryEntryLike,
  test: (file: File) => boolean,
  refused: (file: File) => void = () => {},
): Promise<File[]> {
  const kept: File[] = [];
  const visit = async (folder: DirectoryEntryLike): Promise<void> => {
    const reader = folder.createReader();
    for (let batch = await readBatch(reader); batch.length > 0; batch = await readBatch(reader)) {
      for (const entry of batch) {
        if (entry.isDirectory) {
          await visit(entry);
        } else {
          const file = await openFileEntry(entry);
          if (test(file)) kept.push(file);
          else refused(file);
        }
      }
    }
  };
  await visit(directory);
  return kept;
}
