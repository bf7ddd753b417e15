// The stand-in's authentication service: accounts in auth.users with hashed passwords, sessions
// as bearer tokens held in memory, and the caller each token stands for.
import { randomInt, randomUUID } from "node:crypto";
import type pg from "pg";
import type { Caller } from "./database";

export interface Account {
  id: string;
  email: string;
  fullName: string;
  confirmed: boolean;
}

/** A mail the service sent: the one-time code a coach types into the player. */
export interface SentMail {
  to: string;
  kind: "signup" | "email";
  code: string;
}

// The service's codes last an hour; a newer code for the same address replaces the older.
const CODE_LIFETIME_MS = 3600_000;

const base64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");

export function userRecord(user: Account) {
  return {
    id: user.id,
    aud: "authenticated",
    role: "authenticated",
    email: user.email,
    email_confirmed_at: user.confirmed ? "2024-01-01T00:00:00Z" : null,
    app_metadata: { provider: "email", providers: ["email"] },
    user_metadata: { full_name: user.fullName },
    created_at: "2024-01-01T00:00:00Z",
    updated_at: "2024-01-01T00:00:00Z",
  };
}

const ACCOUNT_COLUMNS =
  "id, email, coalesce(raw_user_meta_data ->> 'full_name', '') as full_name, email_confirmed_at is not null as confirmed";

const account = (row: {
  id: string;
  email: string;
  full_name: string;
  confirmed: boolean;
}): Account => ({
  id: row.id,
  email: row.email,
  fullName: row.full_name,
  confirmed: row.confirmed,
});

/** Six digits, as the service mails them. */
const newCode = () => String(randomInt(0, 1_000_000)).padStart(6, "0");

export function authService(pool: pg.Pool, anonKey: string) {
  // Each access token stops working at its expiry, as the service's do.
  const accessTokens = new Map<string, { user: Account; expiresAt: number }>();
  const refreshTokens = new Map<string, Account>();
  let lifetimeSeconds = 3600;
  // The service's outbox: every mail it sent, and the one code each address may use now.
  const outbox: SentMail[] = [];
  const liveCodes = new Map<string, { code: string; kind: SentMail["kind"]; expiresAt: number }>();

  function mail(to: string, kind: SentMail["kind"]) {
    const code = newCode();
    liveCodes.set(to, { code, kind, expiresAt: Date.now() + CODE_LIFETIME_MS });
    outbox.push({ to, kind, code });
  }

  async function accountByEmail(email: string): Promise<Account | null> {
    const { rows } = await pool.query(
      `select ${ACCOUNT_COLUMNS} from auth.users where email = $1`,
      [email],
    );
    return rows[0] ? account(rows[0]) : null;
  }

  const live = (token: string) => {
    const held = accessTokens.get(token);
    return held && Date.now() < held.expiresAt ? held.user : null;
  };

  function session(user: Account) {
    const now = Math.floor(Date.now() / 1000);
    const lifetime = lifetimeSeconds;
    const claims = { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" };
    const access = [
      base64url({ alg: "HS256", typ: "JWT" }),
      base64url({ ...claims, exp: now + lifetime, iat: now, session_id: randomUUID() }),
      "stand-in-signature",
    ].join(".");
    const refresh = randomUUID();
    accessTokens.set(access, { user, expiresAt: Date.now() + lifetime * 1000 });
    refreshTokens.set(refresh, user);
    return {
      access_token: access,
      token_type: "bearer",
      expires_in: lifetime,
      expires_at: now + lifetime,
      refresh_token: refresh,
      user: userRecord(user),
    };
  }

  const bearer = (authorization: string | null | undefined) =>
    (authorization ?? "").replace(/^Bearer /i, "");

  return {
    session,

    /** How long the tokens given from now on last; the service's default is an hour. */
    setTokenLifetime(seconds: number) {
      lifetimeSeconds = seconds;
    },

    /** A token the service gave that has run out, as against one it never gave. */
    isExpired: (authorization: string | null | undefined) => {
      const held = accessTokens.get(bearer(authorization));
      return !!held && Date.now() >= held.expiresAt;
    },

    async signIn(email: string, password: string): Promise<Account | null> {
      const { rows } = await pool.query(
        `select ${ACCOUNT_COLUMNS} from auth.users
         where email = $1 and encrypted_password = crypt($2, encrypted_password)`,
        [email, password],
      );
      return rows[0] ? account(rows[0]) : null;
    },

    /** A new unconfirmed account, mailed its code, or null when the address is taken. */
    async signUp(email: string, password: string, fullName: string): Promise<Account | null> {
      const { rows } = await pool.query(
        `insert into auth.users (email, encrypted_password, raw_user_meta_data)
         values ($1, crypt($2, gen_salt('bf', 4)), $3)
         on conflict (email) do nothing
         returning ${ACCOUNT_COLUMNS}`,
        [email, password, { full_name: fullName }],
      );
      if (!rows[0]) return null;
      mail(email, "signup");
      return account(rows[0]);
    },

    /** Mails a fresh code to an account there is: "signup" while unconfirmed, else "email". */
    async sendCode(email: string): Promise<boolean> {
      const user = await accountByEmail(email);
      if (!user) return false;
      mail(email, user.confirmed ? "email" : "signup");
      return true;
    },

    /** The account a live code stands for, confirmed by it; the code is used up. */
    async verify(email: string, code: string): Promise<Account | null> {
      const live = liveCodes.get(email);
      if (!live || live.code !== code || Date.now() >= live.expiresAt) return null;
      liveCodes.delete(email);
      await pool.query(
        `update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now())
         where email = $1`,
        [email],
      );
      return accountByEmail(email);
    },

    /** Every mail sent so far, oldest first. */
    outbox: () => [...outbox],

    refresh: (token: string) => refreshTokens.get(token) ?? null,

    userOf: (authorization: string | null | undefined) => live(bearer(authorization)),

    signOut(authorization: string | null | undefined) {
      accessTokens.delete(bearer(authorization));
    },

    /** The caller a request runs as; null for a token the service never gave. */
    callerOf(authorization: string | null | undefined): Caller | null {
      const token = bearer(authorization);
      if (!token || token === anonKey) return { role: "anon", claims: { role: "anon" } };
      const user = live(token);
      if (!user) return null;
      return {
        role: "authenticated",
        claims: { sub: user.id, email: user.email, role: "authenticated", aud: "authenticated" },
      };
    },
  };
}

export type AuthService = ReturnType<typeof authService>;
