// The hosted table API returns at most 1,000 rows a read; a coach's lists may hold more, so
// every list the player reads is asked for page by page until a page comes back short.

/** Rows asked for per read: the service's cap. */
export const PAGE_ROWS = 1000;

export interface PageAnswer<T> {
  data: T[] | null;
  error: unknown;
}

/** All rows, or the error of the first page that failed (with the rows read before it). */
export async function readAllPages<T>(
  page: (from: number, to: number) => PromiseLike<PageAnswer<T>>,
): Promise<{ data: T[]; error: unknown }> {
  const rows: T[] = [];
  for (let from = 0; ; from += PAGE_ROWS) {
    const { data, error } = await page(from, from + PAGE_ROWS - 1);
    if (error) return { data: rows, error };
    const got = data ?? [];
    rows.push(...got);
    if (got.length < PAGE_ROWS) return { data: rows, error: null };
  }
}

/**
 * For a read whose order is the database's own: one plain read, and only when that comes back
 * full, every page again in a fixed order, so no row is missed or read twice between pages.
 */
export async function readAllInQueryOrder<T>(
  page: (from: number, to: number, ordered: boolean) => PromiseLike<PageAnswer<T>>,
): Promise<{ data: T[]; error: unknown }> {
  const { data, error } = await page(0, PAGE_ROWS - 1, false);
  if (error) return { data: [], error };
  if ((data ?? []).length < PAGE_ROWS) return { data: data ?? [], error: null };
  return readAllPages((from, to) => page(from, to, true));
}
