// How the hosted service's APIs answer a refusal, so the player sees what it would see there.
import type { ApiRole } from "./database";

export interface ApiError {
  status: number;
  body: Record<string, unknown>;
}

interface DatabaseError {
  code?: string;
  message: string;
  detail?: string;
  hint?: string;
}

const isDatabaseError = (error: unknown): error is DatabaseError =>
  typeof error === "object" && error !== null && typeof (error as DatabaseError).code === "string";

/** The table API's status for a database error (its documented mapping, in short). */
function tableStatus(code: string, role: ApiRole): number {
  // A function names its own status as PT followed by it ("PT409").
  const named = /^PT(\d{3})$/.exec(code)?.[1];
  if (named) return Number(named);
  if (code === "42501") return role === "anon" ? 401 : 403;
  if (code === "23503" || code === "23505") return 409;
  if (code === "42883" || code === "42P01") return 404;
  if (code.startsWith("08") || code.startsWith("53")) return 503;
  if (/^(09|25|2D|38|39|3B|40|54|55|57|58|F0|HV|XX)/.test(code)) return 500;
  return 400;
}

/** A database error as the table API reports it: `{code, message, details, hint}`. */
export function tableError(error: unknown, role: ApiRole): ApiError {
  if (!isDatabaseError(error)) throw error;
  return {
    status: tableStatus(error.code!, role),
    body: {
      code: error.code,
      message: error.message,
      details: error.detail ?? null,
      hint: error.hint ?? null,
    },
  };
}

/** A table API refusal of the request itself, before any SQL runs. */
export function requestError(status: number, code: string, message: string): ApiError {
  return { status, body: { code, message, details: null, hint: null } };
}

/** The storage API's answer: `{statusCode, error, code, message}`. */
export function storageError(status: number, error: string, message: string): ApiError {
  return { status, body: { statusCode: String(status), error, code: error, message } };
}

export const objectNotFound = (): ApiError => ({
  // The storage API answers a missing object with 400 and the 404 inside.
  status: 400,
  body: { statusCode: "404", error: "not_found", code: "NoSuchKey", message: "Object not found" },
});

/** A database error met by a storage request, as the storage API words it. */
export function storageDatabaseError(error: unknown): ApiError {
  if (!isDatabaseError(error)) throw error;
  if (error.code === "42501")
    return storageError(403, "Unauthorized", "new row violates row-level security policy");
  if (error.code === "23505") return storageError(409, "Duplicate", "The resource already exists");
  return storageError(400, "InvalidRequest", error.message);
}
