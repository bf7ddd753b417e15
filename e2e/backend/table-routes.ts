// The table API's routes for the player's tables and functions, run as SQL on the stand-in's
// database as the caller: reads, inserts (and upserts), updates, deletes and the save function.
import type { IncomingHttpHeaders } from "node:http";
import type pg from "pg";
import { requestError, tableError, type ApiError } from "./api-errors";
import { asCaller, type Caller } from "./database";
import {
  checkedColumn,
  orderClause,
  QueryRefused,
  rangeClause,
  selectList,
  whereClause,
  unquoted,
  type TableColumns,
} from "./table-query";

export interface ApiAnswer {
  status: number;
  /** JSON body; none for an empty answer. */
  body?: unknown;
  headers?: Record<string, string>;
}

/** Functions callable at /rest/v1/rpc/<name>, with their arguments in order. */
const FUNCTIONS: Record<string, { argument: string; type: string }[]> = {
  save_playlist: [
    { argument: "playlist", type: "jsonb" },
    { argument: "tracks", type: "jsonb" },
  ],
};

const fromError = ({ status, body }: ApiError): ApiAnswer => ({ status, body });

/** Reads the tables' columns once, so requests can only name what exists. */
export async function readColumns(pool: pg.Pool, tables: string[]): Promise<TableColumns> {
  const { rows } = await pool.query<{ table_name: string; columns: string[] }>(
    `select table_name, array_agg(column_name::text order by ordinal_position) as columns
     from information_schema.columns where table_schema = 'public' and table_name = any($1)
     group by table_name`,
    [tables],
  );
  return new Map(rows.map((row) => [row.table_name, row.columns]));
}

function preferences(headers: IncomingHttpHeaders): Set<string> {
  return new Set(
    String(headers.prefer ?? "")
      .split(",")
      .map((item) => item.trim())
      .filter(Boolean),
  );
}

const wantsOneObject = (headers: IncomingHttpHeaders) =>
  String(headers.accept ?? "").includes("application/vnd.pgrst.object+json");

/** The rows as the API sends them: an array, or the one row when the caller asked for one. */
function shaped(rows: unknown[], headers: IncomingHttpHeaders, status: number): ApiAnswer {
  if (!wantsOneObject(headers)) return { status, body: rows };
  if (rows.length === 1) return { status, body: rows[0] };
  return fromError(
    requestError(406, "PGRST116", "JSON object requested, multiple (or no) rows returned"),
  );
}

async function aggregated(
  pool: pg.Pool,
  caller: Caller,
  sql: string,
  params: unknown[],
): Promise<unknown[]> {
  return asCaller(pool, caller, async (client) => {
    const { rows } = await client.query<{ body: unknown[] }>(sql, params);
    return rows[0]?.body ?? [];
  });
}

/** The columns a write names: the `columns` parameter, or the keys of its first row. */
function writtenColumns(
  columns: TableColumns,
  table: string,
  query: URLSearchParams,
  rows: Record<string, unknown>[],
): string[] {
  // Array inserts name their columns, each in double quotes.
  const names = (query.get("columns")?.split(",") ?? Object.keys(rows[0] ?? {})).map(unquoted);
  for (const name of names) {
    if (!columns.get(table)?.includes(name))
      throw new QueryRefused(
        requestError(
          400,
          "PGRST204",
          `Could not find the '${name}' column of '${table}' in the schema cache`,
        ),
      );
  }
  return names.map((name) => checkedColumn(columns, table, name));
}

export async function answerTable(
  pool: pg.Pool,
  columns: TableColumns,
  caller: Caller,
  table: string,
  method: string,
  query: URLSearchParams,
  headers: IncomingHttpHeaders,
  body: unknown,
): Promise<ApiAnswer> {
  try {
    const params: unknown[] = [];
    const prefer = preferences(headers);
    const represent = prefer.has("return=representation");
    const returning = (statement: string) =>
      `with written as (${statement} returning p.*)
       select coalesce(json_agg(r), '[]'::json) as body
       from (select ${selectList(columns, table, query.get("select") ?? "*")} from written p) r`;

    if (method === "GET" || method === "HEAD") {
      const list = selectList(columns, table, query.get("select") ?? "*");
      const where = whereClause(columns, table, query, params);
      const order = orderClause(columns, table, query.get("order"));
      const range = rangeClause(query, params);
      const rows = await aggregated(
        pool,
        caller,
        `select coalesce(json_agg(r), '[]'::json) as body
         from (select ${list} from public."${table}" p ${where} ${order} ${range}) r`,
        params,
      );
      const answer = shaped(rows, headers, 200);
      const first = Number(query.get("offset") ?? 0);
      const range_ = rows.length ? `${first}-${first + rows.length - 1}/*` : "*/0";
      return { ...answer, headers: { "Content-Range": range_ } };
    }

    if (method === "POST") {
      const rows = (Array.isArray(body) ? body : [body]) as Record<string, unknown>[];
      const names = writtenColumns(columns, table, query, rows);
      params.push(JSON.stringify(rows));
      const source = `select ${names.join(", ")} from json_populate_recordset(null::public."${table}", $1::json)`;
      let conflict = "";
      if ([...prefer].some((item) => item.startsWith("resolution="))) {
        const key = checkedColumn(columns, table, query.get("on_conflict") ?? "id");
        conflict = prefer.has("resolution=ignore-duplicates")
          ? `on conflict (${key}) do nothing`
          : `on conflict (${key}) do update set ${names
              .map((name) => `${name} = excluded.${name}`)
              .join(", ")}`;
      }
      const written = await aggregated(
        pool,
        caller,
        returning(`insert into public."${table}" as p (${names.join(", ")}) ${source} ${conflict}`),
        params,
      );
      return represent ? shaped(written, headers, 201) : { status: 201 };
    }

    if (method === "PATCH" || method === "DELETE") {
      let statement: string;
      if (method === "PATCH") {
        const names = writtenColumns(columns, table, query, [body as Record<string, unknown>]);
        params.push(JSON.stringify(body));
        statement = `update public."${table}" p set ${names
          .map((name) => `${name} = source.${name}`)
          .join(", ")} from json_populate_record(null::public."${table}", $1::json) source`;
      } else statement = `delete from public."${table}" p`;
      statement += ` ${whereClause(columns, table, query, params)}`;
      const written = await aggregated(pool, caller, returning(statement), params);
      return represent ? shaped(written, headers, 200) : { status: 204 };
    }
    return fromError(requestError(405, "PGRST117", `Unsupported HTTP method: ${method}`));
  } catch (error) {
    if (error instanceof QueryRefused) return fromError(error.answer);
    return fromError(tableError(error, caller.role));
  }
}

/** POST /rest/v1/rpc/<name> with the arguments as a JSON object. */
export async function answerFunction(
  pool: pg.Pool,
  caller: Caller,
  name: string,
  body: unknown,
): Promise<ApiAnswer> {
  const signature = FUNCTIONS[name];
  const args = (body ?? {}) as Record<string, unknown>;
  if (!signature || signature.some(({ argument }) => !(argument in args))) {
    return fromError(
      requestError(
        404,
        "PGRST202",
        `Could not find the function public.${name}(${Object.keys(args).join(", ")}) in the schema cache`,
      ),
    );
  }
  try {
    const call = signature
      .map(({ argument, type }, index) => `${argument} => $${index + 1}::${type}`)
      .join(", ");
    const result = await asCaller(pool, caller, async (client) => {
      const { rows } = await client.query<{ result: unknown }>(
        `select public.${name}(${call}) as result`,
        signature.map(({ argument }) => JSON.stringify(args[argument])),
      );
      return rows[0]?.result ?? null;
    });
    return { status: 200, body: result };
  } catch (error) {
    return fromError(tableError(error, caller.role));
  }
}
