import { act, fireEvent, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import { renderWithToaster } from '@/test/render-with-toaster'
import { CommitHashButton } from './commit-hash-button'

const hash = '0123456789abcdef0123456789abcdef01234567'

describe('CommitHashButton', () => {
  it('shows 7 characters, copies all 40 without reaching the row, and marks it for 2000 ms', async () => {
    const user = userEvent.setup()
    const onRowClick = vi.fn()
    renderWithToaster(
      <div onClick={onRowClick}>
        <CommitHashButton hash={hash} />
      </div>,
    )
    const button = screen.getByRole('button', { name: 'Copy commit hash' })
    expect(button).toHaveTextContent(/^0123456$/)

    vi.useFakeTimers({ shouldAdvanceTime: true })
    await user.click(button)
    expect(await navigator.clipboard.readText()).toBe(hash)
    expect(onRowClick).not.toHaveBeenCalled()
    expect(await screen.findAllByText('Commit hash copied to clipboard')).not.toHaveLength(0)
    expect(button.querySelector('.lucide-check')).not.toBeNull()
    act(() => vi.advanceTimersByTime(1900))
    expect(button.querySelector('.lucide-check')).not.toBeNull()
    act(() => vi.advanceTimersByTime(100))
    expect(button.querySelector('.lucide-check')).toBeNull()
    vi.useRealTimers()
  })

  it.each([
    ['abc', 'abc'],
    ['abcdefg', 'abcdefg'],
  ])('shows a short hash %j whole', (short, shown) => {
    renderWithToaster(<CommitHashButton hash={short} badge />)
    expect(screen.getByRole('button')).toHaveTextContent(new RegExp(`^${shown}$`))
  })

  it('explains itself in a tooltip on hover and on keyboard focus, and says when it has copied', async () => {
    const user = userEvent.setup()
    renderWithToaster(
      <>
        <button type="button">before</button>
        <CommitHashButton hash={hash} />
      </>,
    )
    const button = screen.getByRole('button', { name: 'Copy commit hash' })
    expect(screen.queryByRole('tooltip')).toBeNull()

    await user.hover(button)
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy commit hash')
    expect(button).toHaveAccessibleDescription('Copy commit hash')
    await user.unhover(button)
    await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull())

    await user.click(screen.getByRole('button', { name: 'before' }))
    await user.tab()
    expect(button).toHaveFocus()
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Copy commit hash')
    await user.keyboard('{Escape}')
    await waitFor(() => expect(screen.queryByRole('tooltip')).toBeNull())
    expect(button).toHaveFocus()

    await user.keyboard('{Enter}')
    expect(await navigator.clipboard.readText()).toBe(hash)
    await user.hover(button)
    expect(await screen.findByRole('tooltip')).toHaveTextContent('Commit hash copied to clipboard')
  })

  it('says so when the clipboard refuses', async () => {
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: () => Promise.reject(new Error('denied')) },
    })
    renderWithToaster(<CommitHashButton hash={hash} />)
    fireEvent.click(screen.getByRole('button'))
    expect(await screen.findByText('Failed to copy to clipboard')).toBeInTheDocument()
    expect(screen.getByRole('button').querySelector('.lucide-check')).toBeNull()
  })
})
