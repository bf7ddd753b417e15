import { describe, expect, it } from "vitest";
import { PAGE_ROWS, readAllInQueryOrder, readAllPages } from "./cloud-pages";

/** A table of `total` rows served `PAGE_ROWS` at most per read, failing at read `failAt`. */
function table(total: number, failAt?: number) {
  const asked: [number, number][] = [];
  const page = async (from: number, to: number) => {
    asked.push([from, to]);
    if (asked.length === failAt) return { data: null, error: { message: "refused" } };
    const end = Math.min(to + 1, total, from + PAGE_ROWS);
    return {
      data: Array.from({ length: Math.max(0, end - from) }, (_, i) => from + i),
      error: null,
    };
  };
  return { asked, page };
}

describe("reading past the service's 1,000 rows", () => {
  it.each([
    [0, 1],
    [999, 1],
    [1000, 2],
    [1001, 2],
    [2003, 3],
  ])("%i rows take %i reads, every row once and in order", async (total, reads) => {
    const { asked, page } = table(total);
    const { data, error } = await readAllPages(page);
    expect(error).toBeNull();
    expect(data).toEqual(Array.from({ length: total }, (_, i) => i));
    expect(asked).toHaveLength(reads);
    expect(asked[1]).toEqual(reads > 1 ? [1000, 1999] : undefined);
  });

  it("stops at a refused page and says so", async () => {
    const { page } = table(2500, 2);
    const { data, error } = await readAllPages(page);
    expect(error).toEqual({ message: "refused" });
    expect(data).toHaveLength(1000);
  });
});

describe("a read in the database's own order", () => {
  it.each([
    [999, [false]],
    [1000, [false, true, true]],
    [2500, [false, true, true, true]],
  ])("%i rows: one plain read, ordered pages only past a full one", async (total, orders) => {
    const asked: boolean[] = [];
    const { page } = table(total);
    const { data } = await readAllInQueryOrder((from, to, ordered) => {
      asked.push(ordered);
      return page(from, to);
    });
    expect(data).toHaveLength(total);
    expect(asked).toEqual(orders);
  });
});
