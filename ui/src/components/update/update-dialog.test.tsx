import { act, render, screen, within } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import type { Channel } from '@/lib/channel'
import { fakeBridge } from '@/test/fake-bridge'
import type { DownloadEvent, UpdateOffer } from './update-offer'
import { UpdateDialog } from './update-dialog'

const offer: UpdateOffer = {
  rid: 7,
  currentVersion: '0.7.1',
  version: '0.8.0',
  date: '2026-12-01T10:00:00Z',
  body: 'Faster history\n  - indented line',
  rawJson: {},
}

/** A download_and_install whose events and outcome the test drives. */
function controlledDownload() {
  let channel: Channel<DownloadEvent> | null = null
  let settle: { resolve: () => void; reject: (e: unknown) => void } | null = null
  const relaunch = vi.fn(() => new Promise(() => {}))
  const bridge = fakeBridge({
    'plugin:updater|download_and_install': (args) => {
      channel = (args as { onEvent: Channel<DownloadEvent> }).onEvent
      return new Promise<void>((resolve, reject) => (settle = { resolve, reject }))
    },
    relaunch_app: relaunch,
  })
  return {
    bridge,
    relaunch,
    send: (event: DownloadEvent) => act(() => channel!.onmessage(event)),
    resolve: () => act(async () => settle!.resolve()),
    reject: (error: unknown) => act(async () => settle!.reject(error)),
  }
}

function progressWidth() {
  return screen.getByRole('progressbar').style.width
}

describe('UpdateDialog', () => {
  it('shows both versions and the notes as written, and nothing without an offer', () => {
    const { rerender } = render(<UpdateDialog open update={offer} onClose={() => {}} />)
    const dialog = screen.getByRole('dialog')
    expect(within(dialog).getByText('Update Available')).toBeInTheDocument()
    expect(within(dialog).getByText('A new version 0.8.0 is available.')).toBeInTheDocument()
    expect(within(dialog).getByText('Current: 0.7.1')).toBeInTheDocument()
    expect(within(dialog).getByText('Release Notes')).toBeInTheDocument()
    expect(within(dialog).getByText(/Faster history/).textContent).toBe(offer.body)
    expect(within(dialog).getByRole('button', { name: 'Later' })).toBeInTheDocument()
    expect(within(dialog).getByRole('button', { name: 'Update Now' })).toBeInTheDocument()

    rerender(<UpdateDialog open={false} update={null} onClose={() => {}} />)
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('shows long notes cut to their first 1,000 lines with an ellipsis', () => {
    const body = 'a line\n'.repeat(150_000)
    render(<UpdateDialog open update={{ ...offer, body }} onClose={() => {}} />)
    const shown = within(screen.getByRole('dialog')).getByText(/a line/).textContent
    expect(shown).toBe(`${'a line\n'.repeat(1000)}…`)
  })

  it('shows a huge version cut and a flood of marks as four', () => {
    const version = `1${'0'.repeat(899_999)}.0.0`
    const body = `a${'\u0301'.repeat(300_000)}`
    render(<UpdateDialog open update={{ ...offer, version, body }} onClose={() => {}} />)
    const dialog = within(screen.getByRole('dialog'))
    expect(dialog.getByText(/A new version/).textContent).toBe(
      `A new version ${version.slice(0, 64)}… is available.`,
    )
    expect(dialog.getByText(/^a/).textContent).toBe(`a${'\u0301'.repeat(4)}`)
  })

  it.each([[''], [null]])('has no notes section for notes %j', (body) => {
    render(<UpdateDialog open update={{ ...offer, body }} onClose={() => {}} />)
    expect(screen.queryByText('Release Notes')).toBeNull()
  })

  it('downloads with progress, installs, then relaunches; closing is ignored while busy', async () => {
    const download = controlledDownload()
    const onClose = vi.fn()
    render(<UpdateDialog open update={offer} onClose={onClose} />)
    await userEvent.click(screen.getByRole('button', { name: 'Update Now' }))
    expect(download.bridge).toHaveBeenCalledWith('plugin:updater|download_and_install', {
      onEvent: expect.anything(),
      rid: 7,
    })
    expect(screen.getByText('Downloading... (0%)')).toBeInTheDocument()
    expect(screen.queryByRole('button', { name: 'Close' })).toBeNull() // no close button
    expect(screen.getByRole('button', { name: 'Installing update...' })).toBeDisabled()

    download.send({ event: 'Started', data: { contentLength: 1000 } })
    download.send({ event: 'Progress', data: { chunkLength: 125 } })
    download.send({ event: 'Progress', data: { chunkLength: 380 } })
    expect(screen.getByText('Downloading... (51%)')).toBeInTheDocument()
    expect(progressWidth()).toBe('51%')
    await userEvent.keyboard('{Escape}')
    expect(onClose).not.toHaveBeenCalled()
    expect(screen.getByRole('dialog')).toBeInTheDocument()

    download.send({ event: 'Progress', data: { chunkLength: 900 } }) // past the length
    expect(progressWidth()).toBe('100%')
    download.send({ event: 'Finished' })
    expect(screen.getByText('Installing update...', { selector: 'span' })).toBeInTheDocument()
    await download.resolve()
    expect(screen.getByText('Restarting application...')).toBeInTheDocument()
    expect(download.relaunch).toHaveBeenCalled()
    expect(onClose).not.toHaveBeenCalled()
  })

  it('keeps the bar at 0% without a length and fills it at the end', async () => {
    const download = controlledDownload()
    render(<UpdateDialog open update={offer} onClose={() => {}} />)
    await userEvent.click(screen.getByRole('button', { name: 'Update Now' }))
    download.send({ event: 'Started', data: { contentLength: null } })
    download.send({ event: 'Progress', data: { chunkLength: 4096 } })
    expect(progressWidth()).toBe('0%')
    download.send({ event: 'Finished' })
    expect(progressWidth()).toBe('100%')
  })

  it('shows a failure with Retry, which starts again from 0% with the same offer', async () => {
    const download = controlledDownload()
    const onClose = vi.fn()
    render(<UpdateDialog open update={offer} onClose={onClose} />)
    await userEvent.click(screen.getByRole('button', { name: 'Update Now' }))
    download.send({ event: 'Started', data: { contentLength: 100 } })
    download.send({ event: 'Progress', data: { chunkLength: 40 } })
    await download.reject('signature verification failed: the package does not match its signature')
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Update failed: signature verification failed: the package does not match its signature',
    )
    expect(screen.queryByRole('progressbar')).toBeNull()

    await userEvent.click(screen.getByRole('button', { name: 'Retry' }))
    expect(screen.queryByRole('alert')).toBeNull()
    expect(progressWidth()).toBe('0%')
    expect(download.bridge).toHaveBeenLastCalledWith('plugin:updater|download_and_install', {
      onEvent: expect.anything(),
      rid: 7,
    })
    await download.reject(new Error('cannot write to the folder /opt/ostrel: Permission denied'))
    expect(screen.getByRole('alert')).toHaveTextContent(
      'Update failed: cannot write to the folder /opt/ostrel: Permission denied',
    )
    await userEvent.click(screen.getAllByRole('button', { name: 'Close' })[0])
    expect(onClose).toHaveBeenCalled()
  })

  it.each([
    ['Later', () => userEvent.click(screen.getByRole('button', { name: 'Later' }))],
    ['Escape', () => userEvent.keyboard('{Escape}')],
    ['the close button', () => userEvent.click(screen.getByRole('button', { name: 'Close' }))],
  ])('closes on %s while idle', async (_how, act) => {
    const onClose = vi.fn()
    render(<UpdateDialog open update={offer} onClose={onClose} />)
    await act()
    expect(onClose).toHaveBeenCalled()
  })
})
