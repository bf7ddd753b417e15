// The table API's query string turned into SQL: only known tables and columns are written into
// the statement; every value the request carries goes in as a parameter.
import { requestError, type ApiError } from "./api-errors";

/** Columns of each table the API serves, read from the database at start. */
export type TableColumns = ReadonlyMap<string, readonly string[]>;

/** Child tables a parent's select may embed, with the child's column naming the parent. */
const EMBEDS: Record<string, Record<string, string>> = {
  playlists: { tracks: "playlist_id" },
};

const RESERVED = new Set(["select", "order", "limit", "offset", "columns", "on_conflict"]);
const COMPARISONS: Record<string, string> = {
  eq: "=",
  neq: "<>",
  gt: ">",
  gte: ">=",
  lt: "<",
  lte: "<=",
};

export class QueryRefused extends Error {
  constructor(readonly answer: ApiError) {
    super(String(answer.body.message));
  }
}

const refuse = (code: string, message: string, status = 400): never => {
  throw new QueryRefused(requestError(status, code, message));
};

/** A name already checked against the database's own list. */
const quoted = (name: string) => `"${name}"`;

/** A column as the client may send it: bare, or in double quotes. */
export const unquoted = (name: string) => name.trim().replace(/^"(.*)"$/s, "$1");

export function checkedColumn(columns: TableColumns, table: string, sent: string): string {
  const column = unquoted(sent);
  if (!columns.get(table)?.includes(column))
    refuse("42703", `column ${table}.${column} does not exist`);
  return quoted(column);
}

/** Splits at the commas that are not inside parentheses. */
function topLevelItems(text: string): string[] {
  const items: string[] = [];
  let depth = 0;
  let current = "";
  for (const char of text) {
    if (char === "(") depth++;
    if (char === ")") depth--;
    if (char === "," && depth === 0) {
      items.push(current.trim());
      current = "";
    } else current += char;
  }
  if (current.trim()) items.push(current.trim());
  return items;
}

/** The select list over rows aliased `p`, with embedded children as JSON arrays. */
export function selectList(columns: TableColumns, table: string, select: string): string {
  return topLevelItems(select || "*")
    .map((item) => {
      if (item === "*") return "p.*";
      const embed = /^(\w+)\((.*)\)$/s.exec(item);
      if (!embed) return `p.${checkedColumn(columns, table, item)}`;
      const [, child, inner] = embed as unknown as [string, string, string];
      const parentColumn = EMBEDS[table]?.[child];
      if (!parentColumn)
        refuse("PGRST200", `Could not find a relationship between '${table}' and '${child}'`);
      const fields = topLevelItems(inner);
      const shape = fields.includes("*")
        ? "e"
        : `json_build_object(${fields
            .map((field) => `'${field}', e.${checkedColumn(columns, child, field)}`)
            .join(", ")})`;
      return `(select coalesce(json_agg(${shape}), '[]'::json) from public.${quoted(child)} e
        where e.${quoted(parentColumn!)} = p.id) as ${quoted(child)}`;
    })
    .join(", ");
}

/** The filters of the query string as a where clause, their values appended to `params`. */
export function whereClause(
  columns: TableColumns,
  table: string,
  query: URLSearchParams,
  params: unknown[],
): string {
  const conditions: string[] = [];
  for (const [key, raw] of query) {
    if (RESERVED.has(key)) continue;
    const column = `p.${checkedColumn(columns, table, key)}`;
    const dot = raw.indexOf(".");
    const operator = dot < 0 ? raw : raw.slice(0, dot);
    const value = dot < 0 ? "" : raw.slice(dot + 1);
    if (operator in COMPARISONS) {
      params.push(value);
      conditions.push(`${column} ${COMPARISONS[operator]} $${params.length}`);
    } else if (operator === "in" && /^\(.*\)$/s.test(value)) {
      params.push(topLevelItems(value.slice(1, -1)).map((item) => item.replace(/^"(.*)"$/s, "$1")));
      conditions.push(`${column} = any($${params.length})`);
    } else if (operator === "is" && ["null", "true", "false"].includes(value)) {
      conditions.push(`${column} is ${value}`);
    } else refuse("PGRST100", `failed to parse filter (${raw})`);
  }
  return conditions.length ? `where ${conditions.join(" and ")}` : "";
}

/** `order=created_at.desc,name` as an order by clause. */
export function orderClause(columns: TableColumns, table: string, order: string | null): string {
  if (!order) return "";
  const terms = order.split(",").map((term) => {
    const [column, ...modifiers] = term.split(".");
    const parts = [`p.${checkedColumn(columns, table, column ?? "")}`];
    for (const modifier of modifiers) {
      if (modifier === "asc" || modifier === "desc") parts.push(modifier);
      else if (modifier === "nullsfirst") parts.push("nulls first");
      else if (modifier === "nullslast") parts.push("nulls last");
      else refuse("PGRST100", `failed to parse order (${order})`);
    }
    return parts.join(" ");
  });
  return `order by ${terms.join(", ")}`;
}

/** The most rows one read returns, as the hosted table API's default. */
export const MAX_ROWS = 1000;

/** `limit` and `offset` as whole numbers, appended to `params`; never more than MAX_ROWS rows. */
export function rangeClause(query: URLSearchParams, params: unknown[]): string {
  const parts: string[] = [];
  for (const key of ["limit", "offset"]) {
    const value = query.get(key);
    if (value === null) continue;
    if (!/^\d+$/.test(value)) refuse("PGRST100", `failed to parse ${key} (${value})`);
  }
  const limit = Math.min(Number(query.get("limit") ?? MAX_ROWS), MAX_ROWS);
  params.push(limit);
  parts.push(`limit $${params.length}`);
  const offset = query.get("offset");
  if (offset !== null) {
    params.push(Number(offset));
    parts.push(`offset $${params.length}`);
  }
  return parts.join(" ");
}
