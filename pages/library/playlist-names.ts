// Playlist names the coach can tell apart: a new or merged playlist never takes a name in use.

const NUMBERED = /^(.*?) (\d+)$/;

/**
 * `name` when it is free, else the next free number after its own ("Playlist 1" becomes
 * "Playlist 2", or the first free one after it), or the name with " 2", " 3"… after it.
 */
export function uniquePlaylistName(name: string, taken: readonly string[]): string {
  const used = new Set(taken);
  if (!used.has(name)) return name;
  const numbered = NUMBERED.exec(name);
  const stem = numbered ? numbered[1]! : name;
  let number = numbered ? Number(numbered[2]) + 1 : 2;
  while (used.has(`${stem} ${number}`)) number++;
  return `${stem} ${number}`;
}
