-- Two saves of one playlist at once, from two devices that both had its version 1: the second
-- waits for the first, then finds a newer version and is refused, so the playlist ends with the
-- first save's tracks only, never both saves' under one order. Needs two real sessions (dblink),
-- so its rows are committed by this file and removed again at its end, under a coach of its own.
create extension if not exists pgtap;
create extension if not exists dblink;
\set coach_c '''cccccccc-0000-4000-8000-00000000000c'''
\set list_c '''cccccccc-1111-4000-8000-00000000000c'''
\set old_track '''cccccccc-2222-4000-8000-000000000000'''
\set first_track '''cccccccc-2222-4000-8000-000000000001'''
\set second_track '''cccccccc-2222-4000-8000-000000000002'''
select plan(7);

insert into auth.users (id, email) values (:coach_c, 'c@example.com');
insert into public.playlists (id, user_id, name, track_order)
values (:list_c, :coach_c, 'Rings C', jsonb_build_array(:old_track));
insert into public.tracks (id, playlist_id, user_id, title, duration, storage_path)
values (:old_track, :list_c, :coach_c, 'Old', 10, :coach_c || '/' || :list_c || '/' || :old_track);

-- A coach's save of the playlist with one track, as the API would run it.
create function pg_temp.save_sql(track uuid) returns text language sql as $$
  select format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', 'cccccccc-1111-4000-8000-00000000000c', 'name', 'Rings C',
      'version', 1, 'track_order', jsonb_build_array(track)),
    jsonb_build_array(jsonb_build_object('id', track, 'title', 'T', 'duration', 5,
      'storage_path', 'cccccccc-0000-4000-8000-00000000000c/cccccccc-1111-4000-8000-00000000000c/'
        || track)))
$$;
create function pg_temp.begin_as_coach() returns text language sql as $$
  select 'begin; set local role authenticated; set local request.jwt.claims to
    ''{"sub": "cccccccc-0000-4000-8000-00000000000c", "role": "authenticated"}'''
$$;
-- Polls the lock table (read live, not from a snapshot) until the session waits, for up to 10 s.
create function pg_temp.waits_for_lock(session int) returns boolean language plpgsql as $$
begin
  for attempt in 1..1000 loop
    if exists (select 1 from pg_catalog.pg_locks l where l.pid = session and not l.granted) then
      return true;
    end if;
    perform pg_sleep(0.01);
  end loop;
  return false;
end
$$;

select dblink_connect('first', format('host=127.0.0.1 port=%s dbname=%s user=%s',
  current_setting('port'), current_database(), current_user)) as ignored \gset
select dblink_connect('second', format('host=127.0.0.1 port=%s dbname=%s user=%s',
  current_setting('port'), current_database(), current_user)) as ignored \gset
select pid as second_pid from dblink('second', 'select pg_backend_pid()') as r(pid int) \gset

select lives_ok(
  format('select dblink_exec(%L, %L)', 'second', pg_temp.begin_as_coach()),
  'the second coach session opens');
select dblink_exec('first', pg_temp.begin_as_coach()) as ignored \gset
select is(
  (select saved from dblink('first', pg_temp.save_sql(:first_track)) as r(saved uuid)),
  :list_c::uuid, 'the first save runs and stays open');
select is(dblink_send_query('second', pg_temp.save_sql(:second_track)), 1,
  'the second save is sent while the first is open');
select ok(pg_temp.waits_for_lock(:second_pid), 'the second save waits for the first');

select dblink_exec('first', 'commit') as ignored \gset
select throws_ok($$select * from dblink_get_result('second') as r(saved uuid)$$, 'PT409', null,
  'once the first is in, the second save meets a newer version and is refused');
select count(*) as ignored from dblink_get_result('second', false) as r(saved uuid) \gset
select dblink_exec('second', 'rollback') as ignored \gset

select results_eq(
  format('select id from public.tracks where playlist_id = %L', :list_c),
  array[:first_track::uuid],
  'only the first save''s track is there: nothing of the second was kept beside it');
select results_eq(
  format('select track_order from public.playlists where id = %L', :list_c),
  format('select %L::jsonb', jsonb_build_array(:first_track)),
  'the order names the track that is there');

select dblink_disconnect('first') as ignored \gset
select dblink_disconnect('second') as ignored \gset
delete from auth.users where id = :coach_c;

select * from finish();
